// TDarurIdMIO, the multi-image input/output component: attached to a thumbnail view, it keeps one
// parameters object per image of the view, in the view's order, in step with the view's insertions,
// deletions and moves (the view reports each as its last operation inside its bitmap-change event).
// Reading and writing the frames of multi-image files builds on this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/iedefs.h"
#include "imageio/IOParamsVals.h"
#include "platform/vcl/Component.h"

class TIEView;
class TDarurIdMView;

class TDarurIdMIO : public TComponent {
  public:
    explicit TDarurIdMIO(TComponent* Owner);
    ~TDarurIdMIO() override;

    TIEView* GetAttachedMView() const;
    // Only a thumbnail view can be attached; anything else leaves the component without a view. The
    // list grows to the view's count of images (extra objects stay).
    void SetAttachedMView(TIEView* Value);

    // The parameters of image idx; nil outside the list.
    TIOParamsVals* GetParams(int32_t idx) const;
    int32_t GetParamsCount() const { return int32_t(fParams.size()); }

    // A copy of the parameters now at idx (of the last ones at or past the end, defaults for an empty
    // list) inserted at idx; then every object's image indices are set to its position.
    void InsertIOParam(int32_t idx);
    void RemoveIOParam(int32_t idx);
    // The parameters of an image moved from From to To go with it.
    void MoveIOParam(int32_t From, int32_t To);

    // The attached view's Update and ImageChange.
    void Update();

    TIEProgressEvent OnProgress;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    void OnBitmapChange(TObject* Sender, bool Destroying);
    void Detach();
    void Renumber();

    TDarurIdMView* fMView = nullptr;
    int32_t fBitmapChangeHandle = -1;
    std::vector<std::unique_ptr<TIOParamsVals>> fParams;
};
