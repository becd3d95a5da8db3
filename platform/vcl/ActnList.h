// The framework's actions: a command with a caption, a state and a handler (TCustomAction) that controls
// take over through their Action property, kept in an action list (TActionList) that holds the images the
// actions' clients show. A client holds an action link; every change of the action reaches the client
// through it (TControl::ActionChange in Controls.h).
//
// Events on programmatic changes:
//   Caption, Checked, Enabled, Hint, ImageIndex,   no event of the action; every linked client's
//   Visible, ShortCut, the list's Images           ActionChange(action, false)
//   Execute()                                      OnExecute (with the action as sender)
//   Update()                                       OnUpdate
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Menus.h"

class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;

class TBasicAction : public TComponent {
  public:
    explicit TBasicAction(TComponent* AOwner);
    // The clients hear of the freeing (and drop their links) while the action is still an action.
    ~TBasicAction() override;

    // Runs OnExecute; false when there is none.
    virtual bool Execute();
    // Runs OnUpdate, where the handler sets the action's state; false when there is none.
    virtual bool Update();
    // The client that runs the action, during Execute through a link; null otherwise.
    TComponent* GetActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value) { FActionComponent = Value; }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

  protected:
    // Tells every linked client that the action changed.
    void Change();

  private:
    friend class TBasicActionLink;
    std::vector<TBasicActionLink*> FClients;
    TComponent* FActionComponent = nullptr;
};

// An action that belongs to an action list.
class TContainedAction : public TBasicAction {
  public:
    using TBasicAction::TBasicAction;
    ~TContainedAction() override;

    TCustomActionList* GetActionList() const { return FActionList; }
    // Leaves the old list and joins the end of the new one.
    void SetActionList(TCustomActionList* Value);
    // The position in the action list; -1 without one.
    int32_t GetIndex() const;

  private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
  public:
    using TContainedAction::TContainedAction;

    // Updates the state first; a disabled action does not run.
    bool Execute() override;

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value);
    // An entry of the action list's Images; -1 for none.
    int32_t GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);

  private:
    template <typename T> void Store(T& Field, const T& Value);

    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    std::string FHint;
    int32_t FImageIndex = -1;
    bool FVisible = true;
    TShortCut FShortCut = scNone;
};

class TAction : public TCustomAction {
  public:
    using TCustomAction::TCustomAction;
};

class TCustomActionList : public TComponent {
  public:
    explicit TCustomActionList(TComponent* AOwner);
    // The actions stay with their owners, without a list.
    ~TCustomActionList() override;

    int32_t GetActionCount() const { return static_cast<int32_t>(FActions.size()); }
    TContainedAction* GetAction(int32_t Index) const;
    TCustomImageList* GetImages() const { return FImages; }
    // The actions' clients take their pictures from here; they hear of the change.
    void SetImages(TCustomImageList* Value);
    // Runs the enabled action whose shortcut is Key with Shift; true when one ran.
    bool IsShortCut(uint16_t Key, TShiftState Shift);

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    friend class TContainedAction;
    void ImagesChanged();

    std::vector<TContainedAction*> FActions;
    TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
  public:
    using TCustomActionList::TCustomActionList;
};

// The tie between a client and its action: registered with the action while it is set, so the action's
// changes reach OnChange and the action can be run for the client.
class TBasicActionLink : public TObject {
  public:
    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    TBasicAction* GetAction() const { return FAction; }
    void SetAction(TBasicAction* Value);
    // Runs the action with AComponent as its ActionComponent; false when there is no action or it did
    // not run.
    bool Execute(TComponent* AComponent);
    bool Update();

    // Raised with the action as sender when it changes.
    TNotifyEvent OnChange;

  private:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;
};
