// The frame a windowed control asks for in CreateParams: drawn around the client area as the list
// controls draw theirs, shrinking the client area, and moving the mouse, the surface and the screen
// mapping inside it.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"

namespace {

uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
}

// A control that fills its client area with one colour and asks for the styles it is given.
class TFramed : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    using TWinControl::FrameWidth;
    uint32_t Style = 0, ExStyle = 0;
    bool RedrawWhole = true;
    TPoint LastDown{-100, -100};
    int32_t Downs = 0;
    TPoint LastSize{-1, -1};

    void SetStyles(uint32_t NewStyle, uint32_t NewExStyle) {
        Style = NewStyle;
        ExStyle = NewExStyle;
        RecreateWnd();
    }

  protected:
    void CreateParams(TCreateParams& Params) const override {
        TCustomControl::CreateParams(Params);
        Params.Style |= Style;
        Params.ExStyle |= ExStyle;
        if (!RedrawWhole) Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
    }
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(clRed);
        GetCanvas()->FillRect(GetClientRect());
    }
    void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
        ++Downs;
        LastDown = {X, Y};
    }
    void WMSize(TMessage& Message) override {
        TCustomControl::WMSize(Message);
        LastSize = {LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)};
    }
};

struct FramedForm {
    TForm* form = new TForm(Application);
    TFramed* control = new TFramed(form);
    FramedForm(uint32_t Style, uint32_t ExStyle, int32_t Width = 40, int32_t Height = 30) {
        form->SetBounds(0, 0, 100, 100);
        control->Style = Style;
        control->ExStyle = ExStyle;
        control->SetBounds(5, 5, Width, Height);
        control->SetParent(form);
    }
    ~FramedForm() { form->Free(); }
};

// What the window should show: the frame drawn with the drawing rules at the window's full size, the
// client colour inside it.
std::vector<uint32_t> ExpectedWindow(uint32_t Style, uint32_t ExStyle, int32_t W, int32_t H) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(W, H);
    TCanvas* c = b.GetCanvas();
    c->GetBrush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, W, H));
    RECT r = Rect(0, 0, W, H);
    if (Style & WS_BORDER) {
        c->GetBrush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        r = Rect(1, 1, W - 1, H - 1);
    }
    if (ExStyle & WS_EX_CLIENTEDGE) DrawEdge(c->GetHandle(), &r, EDGE_SUNKEN, BF_RECT);
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) pixels.push_back(Rgb(c->GetPixels(x, y)));
    return pixels;
}

struct FrameCase {
    uint32_t style, exStyle;
    int32_t width;
};
constexpr FrameCase kFrames[] = {
    {0, 0, 0}, {WS_BORDER, 0, 1}, {0, WS_EX_CLIENTEDGE, 2}, {WS_BORDER, WS_EX_CLIENTEDGE, 3}};

} // namespace

TEST(WindowFrame, TheFrameIsDrawnAroundAClientAreaThatShrinksByIt) {
    for (const FrameCase& f : kFrames) {
        FramedForm t(f.style, f.exStyle);
        EXPECT_EQ(t.control->FrameWidth(), f.width);
        EXPECT_EQ(t.control->GetClientRect(), Rect(0, 0, 40 - 2 * f.width, 30 - 2 * f.width));
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> shown = TestHooks::ReadWindow(t.control, w, h);
        ASSERT_EQ(w, 40);
        ASSERT_EQ(h, 30);
        EXPECT_EQ(shown, ExpectedWindow(f.style, f.exStyle, 40, 30)) << f.width;
        TestHooks::ReadSurface(t.control, w, h);
        EXPECT_EQ(w, 40 - 2 * f.width);
        EXPECT_EQ(h, 30 - 2 * f.width);
    }
}

TEST(WindowFrame, TheSunkenEdgeIsDarkAtTheTopLeftAndLightAtTheBottomRight) {
    FramedForm t(0, WS_EX_CLIENTEDGE);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> shown = TestHooks::ReadWindow(t.control, w, h);
    auto at = [&](int32_t x, int32_t y) { return shown[size_t(y * w + x)]; };
    EXPECT_EQ(at(20, 0), Rgb(clBtnShadow));
    EXPECT_EQ(at(0, 15), Rgb(clBtnShadow));
    EXPECT_EQ(at(20, 1), Rgb(cl3DDkShadow));
    EXPECT_EQ(at(20, 29), Rgb(clBtnHighlight));
    EXPECT_EQ(at(39, 15), Rgb(clBtnHighlight));
    EXPECT_EQ(at(38, 15), Rgb(cl3DLight));
    EXPECT_EQ(at(2, 2), 0xFF0000u);
    EXPECT_EQ(at(37, 27), 0xFF0000u);
}

// The client's coordinates start inside the frame: a click, the screen mapping and a scroll bar, which
// lies inside the frame too, all follow.
TEST(WindowFrame, MouseScreenMappingAndScrollBarsWorkInsideTheFrame) {
    FramedForm t(0, WS_EX_CLIENTEDGE);
    t.form->Show();
    TestHooks::Click(t.control, 0, 0);
    EXPECT_EQ(t.control->Downs, 1);
    EXPECT_EQ(t.control->LastDown, (TPoint{0, 0}));
    TestHooks::Click(t.control, 35, 25);
    EXPECT_EQ(t.control->LastDown, (TPoint{35, 25}));
    const TPoint client = t.control->ClientToScreen({0, 0});
    const TPoint form = t.form->ClientToScreen({0, 0});
    EXPECT_EQ(client, (TPoint{form.X + 5 + 2, form.Y + 5 + 2}));
    EXPECT_EQ(t.control->ScreenToClient(client), (TPoint{0, 0}));
    t.control->ShowScrollBarOf(SB_VERT, true);
    EXPECT_EQ(t.control->GetClientWidth(), 40 - 4 - ScrollBarSize);
    EXPECT_EQ(t.control->LastSize, (TPoint{40 - 4 - ScrollBarSize, 26}));
}

// A press on the frame is not the client's.
TEST(WindowFrame, APressOnTheFrameIsNotAClientPress) {
    FramedForm t(0, WS_EX_CLIENTEDGE);
    t.form->Show();
    TestHooks::Click(t.control, -1, -1);
    TestHooks::Click(t.control, 36, 10);
    EXPECT_EQ(t.control->Downs, 0);
}

// New styles take effect when the window is made anew: the frame changes, and the control hears of its
// new client area as from a resize.
TEST(WindowFrame, RecreatingTheWindowAppliesNewStyles) {
    FramedForm t(0, 0);
    t.control->HandleNeeded();
    const HWND before = t.control->GetHandle();
    t.control->SetStyles(0, WS_EX_CLIENTEDGE);
    EXPECT_NE(t.control->GetHandle(), before);
    EXPECT_EQ(t.control->LastSize, (TPoint{36, 26}));
    int32_t w = 0, h = 0;
    EXPECT_EQ(TestHooks::ReadWindow(t.control, w, h), ExpectedWindow(0, WS_EX_CLIENTEDGE, 40, 30));
    t.control->SetStyles(0, 0);
    EXPECT_EQ(TestHooks::ReadWindow(t.control, w, h), ExpectedWindow(0, 0, 40, 30));
}

// Without CS_HREDRAW and CS_VREDRAW only what a change of the client area uncovers waits to be
// painted: a scroll bar that goes leaves its strip to paint.
TEST(WindowFrame, WithoutTheRedrawClassStylesAResizePaintsOnlyWhatItUncovers) {
    for (bool whole : {true, false}) {
        FramedForm t(0, 0);
        t.control->RedrawWhole = whole;
        t.control->ShowScrollBarOf(SB_VERT, true);
        int32_t w = 0, h = 0;
        TestHooks::ReadSurface(t.control, w, h);
        t.control->ShowScrollBarOf(SB_VERT, false);
        TRect pending;
        ASSERT_TRUE(t.control->GetUpdateRect(pending));
        EXPECT_EQ(pending, whole ? Rect(0, 0, 40, 30) : Rect(40 - ScrollBarSize, 0, 40, 30));
    }
}

TEST(WindowFrame, Ctl3DFollowsTheParentUntilSetOnTheControl) {
    TForm* form = new TForm(Application);
    auto* parent = new TFramed(form);
    parent->SetParent(form);
    auto* child = new TFramed(form);
    child->SetParent(parent);
    EXPECT_TRUE(child->GetCtl3D());
    parent->SetCtl3D(false);
    EXPECT_FALSE(parent->GetParentCtl3D());
    EXPECT_FALSE(child->GetCtl3D());
    EXPECT_TRUE(child->GetParentCtl3D());
    child->SetCtl3D(true);
    EXPECT_FALSE(child->GetParentCtl3D());
    child->SetParentCtl3D(true);
    EXPECT_FALSE(child->GetCtl3D());
    form->Free();
}
