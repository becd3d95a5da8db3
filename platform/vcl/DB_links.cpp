// The data source and the data link: how a data set's notifications reach the controls bound to it.
#include <algorithm>

#include "platform/vcl/DB.h"

namespace {

// Removes every occurrence of Item; does nothing when it is absent.
template <typename T> void Erase(std::vector<T*>& List, T* Item) {
    List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

} // namespace

// --- TDataSource -------------------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Each SetDataSource(nullptr) takes the link out of FDataLinks and rebinds it, so the loop ends
// and every link hears that it lost its record before the data source drops its data set.
TDataSource::~TDataSource() {
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

// Leaves the old data set's list and free notification before joining the new one; the free
// notification makes the data set's destruction call Notification, which clears FDataSet.
void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    if (FDataSet) {
        Erase(FDataSet->FDataSources, this);
        FDataSet->RemoveFreeNotification(this);
    }
    FDataSet = Value;
    if (Value) {
        Value->FDataSources.push_back(this);
        Value->FreeNotification(this);
    }
    UpdateLinks();
}

// Link activity depends on FEnabled through UpdateState, so every link is re-evaluated.
void TDataSource::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateLinks();
}

TDataSetState TDataSource::GetState() const {
    return FDataSet && FEnabled ? FDataSet->GetState() : dsInactive;
}

// A state of dsBrowse already implies that FDataSet is set and the source is enabled.
void TDataSource::Edit() {
    if (FAutoEdit && GetState() == dsBrowse) FDataSet->Edit();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

// The helper walks a copy, since Rebind may call back into handlers that unbind links.
void TDataSource::UpdateLinks() {
    platform::detail::ForEachStillIn(FDataLinks, [](TDataLink* link) { link->Rebind(); });
}

void TDataSource::DataEvent(TDataEvent Event, TField* Field) {
    platform::detail::ForEachStillIn(FDataLinks, [&](TDataLink* link) { link->DataEvent(Event, Field); });
}

// --- TDataLink ---------------------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    if (FDataSource) Erase(FDataSource->FDataLinks, this);
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

// Moves the link between the data sources' lists; Rebind then reports the new binding to the
// client.
void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    if (FDataSource) Erase(FDataSource->FDataLinks, this);
    FDataSource = Value;
    if (Value) Value->FDataLinks.push_back(this);
    Rebind();
}

void TDataLink::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    UpdateState();
}

// Returns the virtual GetEditing, so a descendant answers with its own idea of editing.
bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    return GetEditing();
}

// While FUpdating is set, field changes that UpdateData writes do not come back to this link as
// deFieldChange; the flag is also reset when UpdateData throws.
void TDataLink::UpdateRecord() {
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent Event, TField* Field) {
    switch (Event) {
    case deUpdateState:
        UpdateState();
        break;
    case deUpdateRecord:
        if (FActive) UpdateRecord();
        break;
    case deFieldChange:
        // The link writing its own field hears nothing of it.
        if (FActive && !FUpdating) RecordChanged(Field);
        break;
    // deRecordChange and deDataSetChange both end up here as a change of the whole record.
    default:
        if (FActive) RecordChanged(nullptr);
    }
}

void TDataLink::UpdateState() {
    TDataSet* dataSet = GetDataSet();
    // A non-null data set implies FDataSource is set, so the call through it is valid.
    const bool active = dataSet && FDataSource->GetEnabled() && dataSet->GetActive();
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    const TDataSetState state = active ? dataSet->GetState() : dsInactive;
    // Read-only hides editing, e.g. a read-only link on a data set in dsEdit keeps FEditing false;
    // ActiveChanged always comes before EditingChanged.
    const bool editing = (state == dsEdit || state == dsInsert) && !FReadOnly;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

// A link that stays inactive hears nothing, one that was or becomes active is sent the whole
// record.
void TDataLink::Rebind() {
    const bool wasActive = FActive;
    UpdateState();
    // No event of the data set follows a change of binding: the client is told of the record it sees now.
    if (wasActive || FActive) RecordChanged(nullptr);
}
