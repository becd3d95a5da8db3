// TAnimatedCursorImage: an animated cursor file (RIFF "ACON") read into frames of icons, each with its
// hot spot and display rate, handed on to an icon (the first), a bitmap (the frames side by side) or an
// icon list (IcoList). The GIF picture class (FcGIF) builds an animated GIF from one. Read only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"

// The "anih" record.
struct TANIHeader {
    uint32_t cbSizeof = 0;
    uint32_t cFrames = 0;
    uint32_t cSteps = 0;
    uint32_t cx = 0, cy = 0;
    uint32_t cBitCount = 0;
    uint32_t cPlanes = 0;
    uint32_t jifRate = 0; // default display rate, jiffies (1/60 s)
    uint32_t flags = 0;   // bit 0: the frames are icon resources
};

class TIconFrame : public TPersistent {
  public:
    TIconFrame(int32_t Index, uint32_t Jiffies) : FJiffRate(Jiffies), FFrameNumber(Index) {}
    void Assign(const TPersistent* Source) override;

    TIcon* GetIcon() const { return FIcon.get(); }
    bool GetIsIcon() const { return FIsIcon; }
    const std::array<uint8_t, 8>& GetTag() const { return FTag; } // the "icon" chunk's header
    TPoint GetHotSpot() const { return FHotSpot; }
    uint32_t GetJiffRate() const { return FJiffRate; }
    int32_t GetFrameNumber() const { return FFrameNumber; } // -1: not tied to an icon number

  private:
    friend class TAnimatedCursorImage;
    friend struct AniReader;
    // Frames that show the same icon share it; it is freed once, with the last of them.
    std::shared_ptr<TIcon> FIcon;
    bool FIsIcon = false;
    std::array<uint8_t, 8> FTag{};
    TPoint FHotSpot{0, 0};
    uint32_t FJiffRate = 0;
    int32_t FFrameNumber = -1;
};

class TAnimatedCursorImage : public TPersistent {
  public:
    TAnimatedCursorImage() = default;
    ~TAnimatedCursorImage() override { ClearCursor(); }
    void Assign(const TPersistent* Source) override;

    // Frees every frame and zeroes the header, title, author and source colours.
    void ClearCursor();
    // Reads the file from the stream's position to its end. Not an "ACON" file, an "anih" without the icon
    // flag or with no steps, or a file without any frame: EReadError ("Stream read error"). A truncated
    // chunk ends the reading with what was read; an icon that does not load is dropped.
    virtual void LoadCursorStream(TStream* Stream);
    // Writing is not provided: "Function not yet implemented", then EAbort.
    virtual void SaveCursorStream(TStream* Stream);
    // Opens the file for reading with sharing allowed; on any failure the image is cleared.
    virtual void LoadCursorFile(const std::string& FileName);

    int32_t GetFrameCount() const { return int32_t(FFrames.size()); }
    TIconFrame* GetFrame(int32_t Index) const { return FFrames.at(size_t(Index)).get(); }
    TIcon* GetIcon(int32_t Index) const { return GetFrame(Index)->GetIcon(); }
    const TANIHeader& GetHeader() const { return FHeader; }
    std::string GetTitle() const { return FTitle; }
    std::string GetAuthor() const { return FAuthor; }
    uint16_t GetSourceColors() const { return FSourceColors; } // largest of 2, 16, 256 met; 0 for none

  protected:
    void AssignTo(TPersistent* Dest) const override;

  private:
    friend struct AniReader;
    void AssignStrip(TBitmap* Dest) const;

    TANIHeader FHeader;
    std::string FTitle, FAuthor; // at most 255 bytes each
    std::vector<std::unique_ptr<TIconFrame>> FFrames;
    uint16_t FSourceColors = 0;
};
