// TComponent: the framework's ownership tree. An owner frees what it owns, last created first; a
// component being freed leaves its owner and tells every component that asked for a free notification.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

enum TOperation : uint8_t { opInsert, opRemove };

enum TComponentStateItem : uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating };
using TComponentState = Set<TComponentStateItem>;

// True when Object is a T or derives from it (the framework's InheritsFrom / "is").
template <typename T>
bool InheritsFrom(const TObject* Object) {
    return dynamic_cast<const T*>(Object) != nullptr;
}

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return FOwner; }
    const std::string& GetName() const { return FName; }
    // Raises EComponentError when another component of the same owner has the name (case-insensitive).
    virtual void SetName(const std::string& Value);
    intptr_t GetTag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }
    TComponentState GetComponentState() const { return FComponentState; }

    int32_t GetComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    TComponent* GetComponent(int32_t Index) const;
    int32_t GetComponentIndex() const;
    // Case-insensitive lookup among the owned components; null when absent.
    TComponent* FindComponent(const std::string& AName) const;

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, the last created first.
    void DestroyComponents();
    // Marks this component and everything it owns as being destroyed.
    void Destroying();
    // Frees the component while it is still whole enough for BeforeDestruction (a form's OnDestroy);
    // owners free what they own the same way. A plain delete skips BeforeDestruction.
    void Free();

    // AComponent's Notification(this, opRemove) runs when this component is freed (and the other way).
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void BeforeDestruction() {}
    // Tells every component that asked for a free notification now (the destructor does it otherwise),
    // for a derived destructor whose listeners still need the derived part.
    void SendFreeNotifications();
    void SetComponentStateItem(TComponentStateItem Item, bool On);

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void DropFreeNotify(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::string FName;
    intptr_t FTag = 0;
    TComponentState FComponentState;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};
