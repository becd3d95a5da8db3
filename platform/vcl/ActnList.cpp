// Actions, action lists and the links that tie clients to actions.
#include "platform/vcl/ActnList.h"

#include <algorithm>

#include "platform/vcl/ImgList.h"

namespace {
// Removes only the first occurrence; an absent item is ignored.
template <typename T> void Erase(std::vector<T*>& List, T* Item) {
    auto it = std::find(List.begin(), List.end(), Item);
    if (it != List.end()) List.erase(it);
}
} // namespace

// --- TBasicAction ------------------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
    // The base destructor would tell the clients only once this part of the object is gone; they unlink
    // through it, so they hear now.
    SendFreeNotifications();
    // Links still registered after the notifications lose their pointer, so a later SetAction does
    // not touch this dying object's list.
    for (TBasicActionLink* link : FClients)
        link->FAction = nullptr;
}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::Change() {
    // A client may unlink itself while it hears of the change.
    const std::vector<TBasicActionLink*> clients = FClients;
    // Each link is checked against the live list before its handler runs, so a link removed by an
    // earlier client's handler is skipped.
    for (TBasicActionLink* link : clients)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end() && link->OnChange)
            link->OnChange(this);
}

// --- TContainedAction --------------------------------------------------------------------------------

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// The action leaves the old list's FActions before it joins Value's, and setting the same list
// does nothing, so the action is never listed twice.
void TContainedAction::SetActionList(TCustomActionList* Value) {
    if (Value == FActionList) return;
    if (FActionList) Erase(FActionList->FActions, this);
    FActionList = Value;
    if (Value) Value->FActions.push_back(this);
}

int32_t TContainedAction::GetIndex() const {
    if (!FActionList) return -1;
    const auto& list = FActionList->FActions;
    // A linear search; the third action to join gives 2.
    return static_cast<int32_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

// --- TCustomAction -----------------------------------------------------------------------------------

bool TCustomAction::Execute() {
    // Update runs first so that OnUpdate can change FEnabled before it is checked; a disabled
    // action runs nothing and answers false.
    Update();
    return FEnabled && TContainedAction::Execute();
}

// Change fires only on a real change, so setting the same value notifies no client.
template <typename T> void TCustomAction::Store(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Change();
}

void TCustomAction::SetCaption(const std::string& Value) { Store(FCaption, Value); }
void TCustomAction::SetChecked(bool Value) { Store(FChecked, Value); }
void TCustomAction::SetEnabled(bool Value) { Store(FEnabled, Value); }
void TCustomAction::SetHint(const std::string& Value) { Store(FHint, Value); }
void TCustomAction::SetImageIndex(int32_t Value) { Store(FImageIndex, Value); }
void TCustomAction::SetVisible(bool Value) { Store(FVisible, Value); }
void TCustomAction::SetShortCut(TShortCut Value) { Store(FShortCut, Value); }

// --- TCustomActionList -------------------------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

// Each SetActionList(nullptr) erases the last action from FActions, so the loop ends when the
// vector is empty; the actions themselves are not freed.
TCustomActionList::~TCustomActionList() {
    while (!FActions.empty())
        FActions.back()->SetActionList(nullptr);
}

TContainedAction* TCustomActionList::GetAction(int32_t Index) const {
    if (Index < 0 || Index >= GetActionCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FActions[static_cast<size_t>(Index)];
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    // Moves the free notification from the old image list to the new one, so Notification can
    // clear FImages if that list is freed.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value) Value->FreeNotification(this);
    ImagesChanged();
}

void TCustomActionList::ImagesChanged() {
    // Iterates a copy and checks each action is still listed, because a client's handler may take
    // actions out of the list.
    const std::vector<TContainedAction*> actions = FActions;
    for (TContainedAction* action : actions)
        if (std::find(FActions.begin(), FActions.end(), action) != FActions.end()) action->Change();
}

bool TCustomActionList::IsShortCut(uint16_t Key, TShiftState Shift) {
    // Without a key the combined shortcut is scNone, which matches nothing.
    const TShortCut wanted = ShortCut(Key, Shift);
    if (wanted == scNone) return false;
    // The first action with the matching shortcut decides the answer; when it is disabled, false
    // is returned and no later action is tried.
    for (TContainedAction* action : FActions) {
        auto* custom = dynamic_cast<TCustomAction*>(action);
        if (custom && custom->GetShortCut() == wanted) return custom->Execute();
    }
    return false;
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // FImages is cleared before the clients hear, so none of them reads the freed image list.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        ImagesChanged();
    }
}

// --- TBasicActionLink --------------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (Value == FAction) return;
    // The same bookkeeping as SetActionList: unregister from the old action, then register with
    // the new one.
    if (FAction) Erase(FAction->FClients, this);
    FAction = Value;
    if (Value) Value->FClients.push_back(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!FAction) return false;
    // ActionComponent is set for the run and cleared afterwards on both the normal path and the
    // exception path.
    FAction->SetActionComponent(AComponent);
    // A handler that frees the action clears FAction.
    auto done = [this] {
        if (FAction) FAction->SetActionComponent(nullptr);
    };
    bool ran = false;
    try {
        ran = FAction->Execute();
    } catch (...) {
        done();
        throw;
    }
    done();
    return ran;
}

// False when there is no action or it has no OnUpdate.
bool TBasicActionLink::Update() { return FAction && FAction->Update(); }
