// A check shared by the tests of the dialogs that keep their settings on the pages of a page control.
#pragma once

#include <gtest/gtest.h>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ComCtrls.h"

namespace pagetest {

// Clicks the tab of every visible page in turn, as a person does (bringing a tab out of view in with the
// forward arrow first): each click shows that page, the page lies between the control's edges and its
// tab row, and every shown control on it lies wholly on it (none cut off or hidden under the row).
inline void ClickEveryTabAndCheckItsPage(TPageControl* Pages) {
    for (int32_t i = 0; i < Pages->GetPageCount(); ++i) {
        TTabSheet* sheet = Pages->GetPage(i);
        if (!sheet->GetTabVisible()) continue;
        for (int32_t n = 0; n < Pages->GetPageCount() && !Pages->IsTabShown(i); ++n) {
            const TRect arrow = Pages->ScrollButtonRect(true);
            TestHooks::Click(Pages, (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
        }
        const TRect tab = Pages->TabRect(i);
        TestHooks::Click(Pages, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
        ASSERT_EQ(Pages->GetActivePage(), sheet) << sheet->GetName();
        const TRect page = sheet->GetBoundsRect();
        EXPECT_EQ(page, Pages->DisplayRect()) << sheet->GetName();
        if (Pages->GetTabPosition() == tpBottom)
            EXPECT_LT(page.Bottom, tab.Top) << sheet->GetName();
        else
            EXPECT_GE(page.Top, tab.Bottom) << sheet->GetName();
        for (int32_t k = 0; k < sheet->GetControlCount(); ++k) {
            const TControl* c = sheet->GetControl(k);
            if (!c->GetVisible()) continue;
            const TRect r = c->GetBoundsRect();
            EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= page.Width() && r.Bottom <= page.Height())
                << sheet->GetName() << " " << c->GetName() << " " << r.Left << "," << r.Top << " " << r.Right
                << "," << r.Bottom << " on " << page.Width() << "x" << page.Height();
        }
    }
}

} // namespace pagetest
