// TIconList: an owned list of icons with change notification and update brackets, stored by the filer as
// the binary property "Icons" (the count, then each icon's file image after its 32-bit length). The
// animated cursor image (AniFile) copies its icons into one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"

class TIconList : public TPersistent {
  public:
    TIconList() = default;
    ~TIconList() override;
    void Assign(const TPersistent* Source) override;

    void BeginUpdate() { ++FUpdateCount; }
    // Leaving the outermost bracket calls Changed.
    void EndUpdate();
    // Fires OnChange with the list as Sender, unless a bracket is open or no handler is set.
    virtual void Changed();

    // The icon at Index; null for an empty entry.
    virtual TIcon* Get(int32_t Index) const;
    virtual int32_t GetCount() const { return int32_t(FList.size()); }
    // Assigns Icon to the entry at Index (Index = count appends an entry first).
    virtual void Put(int32_t Index, TGraphic* Icon);
    // Appends a new icon assigned from Icon (null: an empty icon); returns its index.
    virtual int32_t Add(TGraphic* Icon);
    // Appends the icon LoadIconA finds for the instance and resource name.
    virtual int32_t AddResource(HINSTANCE Instance, const std::string& ResName);
    virtual void Insert(int32_t Index, TGraphic* Icon);
    virtual void InsertResource(int32_t Index, HINSTANCE Instance, const std::string& ResName);
    virtual void Delete(int32_t Index);
    virtual void Clear();
    virtual void Exchange(int32_t Index1, int32_t Index2);
    virtual void Move(int32_t CurIndex, int32_t NewIndex);
    // The index of that very icon object, or -1.
    virtual int32_t IndexOf(const TIcon* Icon) const;
    // Reads the stored form inside one bracket: the list is cleared first. A count or length longer than
    // the rest of the stream raises EReadError before anything is allocated.
    virtual void LoadIconsStream(TStream* Stream);
    virtual void SaveIconsStream(TStream* Stream);

    TNotifyEvent OnChange;

  protected:
    // "Icons", written when the list has entries and differs from the filer's ancestor.
    void DefineProperties(TFiler* Filer) override;

  private:
    std::unique_ptr<TIcon> NewIcon(TGraphic* Source);
    std::unique_ptr<TIcon> ResourceIcon(HINSTANCE Instance, const std::string& ResName);
    int32_t InsertIcon(int32_t Index, std::unique_ptr<TIcon> Icon);
    void Hook(TIcon* Icon);
    void CheckIndex(int32_t Index, int32_t Count) const;
    bool DiffersFrom(const TIconList* Ancestor) const;

    std::vector<std::unique_ptr<TIcon>> FList;
    int32_t FUpdateCount = 0;
};
