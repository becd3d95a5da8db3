// The program's entry: the splash first, then the application's title and windows, then the message
// loop. Every error that escapes is shown in the application's message box.
#include "app/Unit1.h"
#include "app/UnitAbout.h"
#include "app/UnitDescription.h"
#include "app/UnitOptions.h"
#include "app/UnitProject.h"
#include "app/UnitSound.h"
#include "app/UnitSplash.h"
#include "controls/FcCommon.h"
#include "imagedialogs/IERegisterDialogs.h"
#include "platform/rtl/System.h"
#include "transition/SlideStage.h"

int main() {
    try {
        // The picture classes register before any window reads the graphic filter.
        RegisterControlResources();
        IERegisterDialogs();
        FormSplash = new TFormSplash(Application);
        FormSplash->AfterConstruction();
        FormSplash->Show();
        FormSplash->Update();
        Randomize();
        FormSplash->SlideStage->SetStyle(RandomRange(1, 127));
        FormSplash->SlideStage->Execute();
        Application->Initialize();
        Application->SetTitle("Plindor Photo Slide Show ");
        Application->CreateForm(FormMain);
        Application->CreateForm(FormOptions);
        Application->CreateForm(FormAbout);
        Application->CreateForm(FormSound);
        Application->CreateForm(FormProject);
        Application->CreateForm(FormDescription);
        while (!FormSplash->CloseQuery())
            Application->ProcessMessages();
        FormSplash->Close();
        FreeAndNil(FormSplash);
        Application->Run();
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // The windows go while the framework is still whole.
    Application->DestroyComponents();
    return 0;
}
