// The about box: the product's picture, name and version, and two links — the help's contents page and a
// new mail in the user's mail program.
#pragma once

#include "platform/vcl/Forms.h"

class TPanel;
class TImage;
class TLabel;
class TBitBtn;

class TFormAbout : public TForm {
  public:
    explicit TFormAbout(TComponent* AOwner);

    TPanel* Panel1;
    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* HomePage;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TBitBtn* BitBtnOk;

    // Opens the help's contents page.
    void Label7Click(TObject* Sender);
    // Opens a new mail in the user's mail program.
    void Label9Click(TObject* Sender);
};

extern TFormAbout* FormAbout;
