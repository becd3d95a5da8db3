// The shared routines of the form controls: names, folders, the tokenizer, shortened text, embossed
// pictures, keyed copies and queued-message removal.
#include <gtest/gtest.h>

#include "controls/FcCommon.h"
#include "controls/FcUtils.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/rtl/TempDir.h"

// The cases show that an empty name and names holding a vertical bar, square brackets, a less-than
// sign or a double quote are refused, while colons, backslashes, forward slashes and spaces pass.
TEST(FcCommon, FileNamesFoldersAndLongNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {{"", false},
                 {"a|b.jpg", false},
                 {"photo[1].jpg", false},
                 {"C:\\Photos\\beach.jpg", true},
                 {"/home/me/My Photos/beach.jpg", true},
                 {"a<b", false},
                 {"say \"hi\"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
    TempDir dir;
    // The file name has a space and a four-letter extension, and the short name is still expected
    // to come back unchanged.
    const std::string file = dir.Write("Long Name.jpeg", "x");
    EXPECT_TRUE(FolderExists(dir.Path()));
    // FolderExists is false for a path that exists but is a regular file, and not only for a
    // missing one.
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(dir / "missing"));
    EXPECT_EQ(GetLongFileName(file), "Long Name.jpeg");
    EXPECT_EQ(GetShortFileName(file), "Long Name.jpeg");
    // A path that does not exist yields an empty long name rather than the path itself.
    EXPECT_EQ(GetLongFileName(dir / "missing.jpg"), "");
    EXPECT_EQ(MaxOf(3, -2), 3);
    EXPECT_EQ(MinOf(3, -2), -2);
}

TEST(FcCommon, RegistersTheHandCursorsAndTheIconClipboardFormat) {
    RegisterControlResources();
    EXPECT_NE(Screen->GetCursors(crHandCursor), nullptr);
    EXPECT_NE(Screen->GetCursors(crDragHand), nullptr);
    // Two calls must return the same format number, so asking again does not register a new one.
    EXPECT_EQ(IconClipboardFormat(), IconClipboardFormat());
    ASSERT_TRUE(TPicture::SupportsClipboardFormat(IconClipboardFormat()));
    // The picture class must make an icon for that format, and the unique_ptr owns the graphic it
    // returns.
    std::unique_ptr<TGraphic> g(TPicture::GraphicForClipboardFormat(IconClipboardFormat()));
    EXPECT_NE(dynamic_cast<TIcon*>(g.get()), nullptr);
}

TEST(FcUtils, CommandLineTokens) {
    struct Case {
        const char* text;
        int32_t count;
        const char* first;
        const char* rest;
    } cases[] = {
        {"", 0, "", ""},
        {"    ", 0, "", ""},
        {"\"\" prog arg", 2, "prog", "arg"},
        {"\"C:\\My Photos\\a.jpg\" -x", 2, "C:\\My Photos\\a.jpg", "-x"},
        {"prog \"two words\" three", 3, "prog", "\"two words\" three"},
        {"/photos/my beach.jpg", 2, "/photos/my", "beach.jpg"},
        {"\"my prog\" \"\" \"a b\"c \"tab\there\"", 3, "my prog", "\"a bc\" \"tab\there\""},
        {"\tprog\r\n-a  -b ", 3, "prog", "-a -b"},
        {"prog \"unclosed quote", 2, "prog", "\"unclosed quote\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandTokenCount(c.text), c.count) << c.text;
        std::string first, rest;
        // Quoted empty tokens are skipped, as "\"\" prog arg" counts only two. The rest is joined
        // with single spaces, and any token holding white space is quoted again: "\"a b\"c" is the
        // single token a bc and comes back as "\"a bc\"". An unclosed quote is closed at the end
        // of the text.
        SplitProgramAndArgs(c.text, first, rest);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
        // The arguments tokenise back to the same tokens.
        if (c.count > 0) {
            // For example, "prog \"two words\" three" leaves "\"two words\" three" as the rest,
            // which counts as two tokens.
            EXPECT_EQ(CommandTokenCount(rest), c.count - 1) << c.text;
        }
    }
    std::string token;
    CommandToken("a b c", 1, token);
    EXPECT_EQ(token, "b");
    // An index past the last token gives an empty token, not an exception.
    CommandToken("a b c", 5, token);
    EXPECT_EQ(token, "");
    // A token longer than the tokenizer's room is cut, and the next token still follows.
    const std::string longToken(300, 'x');
    CommandToken(longToken + " next", 0, token);
    // The 300 'x' characters exceed kMaxCommandToken, so only the first kMaxCommandToken of them
    // are kept.
    EXPECT_EQ(token.size(), kMaxCommandToken);
    CommandToken(longToken + " next", 1, token);
    // The tokenizer must still skip the unread tail of the x's, so index 1 is "next".
    EXPECT_EQ(token, "next");
}

TEST(FcUtils, DuplicateTextIsAZeroTerminatedCopyAndTheSplitEndsAtTheFirstNul) {
    // The third text has a NUL in its middle, and the copy is compared over the full size, so the
    // bytes after the NUL must be kept as well.
    const std::string texts[] = {"", "\"C:\\My Photos\" -x", std::string("a\0b", 3)};
    for (const std::string& text : texts) {
        const std::unique_ptr<char[]> copy = DuplicateText(text);
        EXPECT_EQ(std::string(copy.get(), text.size()), text);
        // One byte past the text must be a terminating zero, even for the empty text, where it is
        // the only byte.
        EXPECT_EQ(copy[text.size()], '\0');
    }
    std::string first, rest;
    // The literal is 18 characters, including the NUL after the closing quote, so " hidden" lies
    // beyond the first NUL and must not reach rest.
    SplitProgramAndArgs(std::string("prog \"a b\"\0 hidden", 18), first, rest);
    EXPECT_EQ(first, "prog");
    EXPECT_EQ(rest, "\"a b\"");
}

TEST(FcUtils, ShortenTextDropsTwoCharactersAtATimeDownToTheEllipsis) {
    // The one-pixel bitmap only provides a canvas to measure text on.
    TBitmap b(1, 1);
    TCanvas* c = b.GetCanvas();
    const std::string text = "WWWWWWWWWW";
    EXPECT_EQ(ShortenText(text, c, c->TextWidth(text)), text);
    // A limit exactly the width of eight W and the ellipsis keeps eight W.
    EXPECT_EQ(ShortenText(text, c, c->TextWidth("WWWWWWWW...")), "WWWWWWWW...");
    // One pixel less no longer fits eight W, so seven are kept.
    EXPECT_EQ(ShortenText(text, c, c->TextWidth("WWWWWWWW...") - 1), "WWWWWWW...");
    // The ellipsis is returned even when it is wider than the limit, rather than an empty string.
    EXPECT_EQ(ShortenText(text, c, 1), "...");
    EXPECT_EQ(ShortenText("", c, 0), "");
}

TEST(FcUtils, DisabledBitmapIsTheMaskColourInShadowWithAHighlightBelowRight) {
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(4, 4);
    glyph.GetCanvas()->GetBrush()->SetColor(clWhite);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    glyph.GetCanvas()->SetPixels(1, 1, clBlack);
    // A single black pixel at (1,1) on white is given with black as the colour to emboss, and the
    // test owns the returned bitmap.
    std::unique_ptr<TBitmap> d(MakeDisabledGlyph(&glyph, clBlack));
    TCanvas* c = d->GetCanvas();
    // The black pixel becomes the shadow colour, the pixel one right and one down becomes the
    // highlight, and every other pixel is the button face.
    EXPECT_EQ(ColorToRGB(c->GetPixels(1, 1)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ColorToRGB(c->GetPixels(2, 2)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(ColorToRGB(c->GetPixels(0, 0)), ColorToRGB(clBtnFace));
    // The same picture through an image list, embossed onto a canvas.
    TImageList list(nullptr, 4, 4);
    // White is the transparent colour, so only the pixel at (1,1) is opaque.
    list.AddMasked(&glyph, clWhite);
    TBitmap target(6, 6);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.GetCanvas()->FillRect(Rect(0, 0, 6, 6));
    DrawImageEmbossed(&list, target.GetCanvas(), 1, 1, 0, clBtnHighlight, clBtnShadow, true);
    // Drawn at (1,1), the opaque pixel lands at (2,2) in shadow, with the highlight at (3,3),
    // while (4,4) keeps the target's white.
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixels(2, 2)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixels(3, 3)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixels(4, 4)), ColorToRGB(clWhite));
}

TEST(FcUtils, KeyedStretchTakesTheBottomLeftPixelForClDefaultAndCopiesAllForClNone) {
    TBitmap src;
    src.SetPixelFormat(pf24bit);
    src.SetSize(2, 2);
    TCanvas* s = src.GetCanvas();
    s->SetPixels(0, 0, clRed);
    s->SetPixels(1, 0, clBlue);
    s->SetPixels(0, 1, clLime); // bottom left: the key for clDefault
    s->SetPixels(1, 1, clLime);
    TBitmap dst;
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(4, 4);
    TCanvas* d = dst.GetCanvas();
    struct Case {
        TColor key;
        TColor bottom;
    } cases[] = {{clDefault, clWhite}, {clNone, clLime}, {clRed, clLime}};
    for (const auto& c : cases) {
        d->GetBrush()->SetColor(clWhite);
        d->FillRect(Rect(0, 0, 4, 4));
        // The 2 x 2 source is stretched over 4 x 4, so each source pixel covers a 2 x 2 block:
        // (3,3) comes from the bottom-right lime pixel and (3,0) from the blue one.
        KeyedStretchBitmap(d, &src, c.key, 0, 0, 4, 4, 0, 0, 0, 0);
        EXPECT_EQ(d->GetPixels(3, 3), c.bottom) << c.key;
        EXPECT_EQ(d->GetPixels(3, 0), clBlue) << c.key;
        // The red block at the top left is skipped only when red is the key.
        EXPECT_EQ(d->GetPixels(0, 0), c.key == clRed ? clWhite : clRed) << c.key;
    }
}

TEST(FcUtils, DiscardingAQuitMessagePostsItAgain) {
    PostQuitMessage(7);
    DiscardMessage(nullptr, WM_QUIT);
    TMsg msg;
    // Discarding WM_QUIT must still leave one quit message queued, carrying exit code 7.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // A second peek finds none, so the message was posted again exactly once.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(FcUtils, MemoryHelpers) {
    void* p = ZeroedAlloc(16);
    ASSERT_NE(p, nullptr);
    // A size of zero yields a null pointer.
    EXPECT_EQ(ZeroedAlloc(0), nullptr);
    const uint8_t zeros[16] = {};
    EXPECT_TRUE(SameBytes(p, zeros, 16));
    // "abc" is written to bytes 1 to 3, so byte 2 holds 'b'.
    CopyBytes(OffsetPointer(p, 1), "abc", 3);
    EXPECT_FALSE(SameBytes(p, zeros, 16));
    EXPECT_EQ(static_cast<char*>(p)[2], 'b');
    ReleaseAlloc(p);
    // ReleaseAlloc takes the pointer by reference and sets it to null.
    EXPECT_EQ(p, nullptr);
    // A second release of the now null pointer is expected to do nothing.
    ReleaseAlloc(p);
}
