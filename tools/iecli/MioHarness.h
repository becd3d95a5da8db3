// What mio-load and scan-pages share: a thumbnail view on an offscreen form with a multi-image component
// attached, and the black placeholder images that show where frames or pages go in.
#pragma once

#include <cstdint>

class TForm;
class TDarurIdMView;
class TDarurIdMIO;

namespace iecli {

struct TMioHarness {
    TMioHarness();
    ~TMioHarness();
    TMioHarness(const TMioHarness&) = delete;
    TMioHarness& operator=(const TMioHarness&) = delete;

    // Three 8 x 8 black images appended, image Select of the view selected (none when Select < 0).
    void AddPlaceholders(int32_t Select);

    TForm* Form;
    TDarurIdMView* View;
    TDarurIdMIO* MIO;
};

} // namespace iecli
