// What every measurement's face boxes must satisfy, in either check: one box per face, largest
// first, inside the picture, at most one measured, and eyes drawn where the verdict looked.
#pragma once

#include <gtest/gtest.h>

#include "culling/messen/messen.h"

namespace culling::fixtures {

inline void boxen_pruefen(const Messwerte& w) {
    ASSERT_EQ(w.boxen.size(), std::size_t(w.gesichter));
    auto innen = [](const Box& b) {
        return b.x >= 0 && b.y >= 0 && b.b > 0 && b.h > 0 && b.x + b.b <= 1.0001f &&
               b.y + b.h <= 1.0001f;
    };
    int gemessen = 0;
    for (std::size_t i = 0; i < w.boxen.size(); ++i) {
        const Gesichtsbox& g = w.boxen[i];
        EXPECT_TRUE(innen(g.gesicht)) << i;
        if (i > 0) {
            EXPECT_LE(g.gesicht.b * g.gesicht.h,
                      w.boxen[i - 1].gesicht.b * w.boxen[i - 1].gesicht.h);
        }
        gemessen += g.gemessen;
        for (const Box& auge : g.augenboxen) {
            EXPECT_TRUE(innen(auge)) << i;
            // An eye lies in (or at the edge of) its face.
            const float mx = auge.x + auge.b / 2, my = auge.y + auge.h / 2;
            EXPECT_TRUE(mx >= g.gesicht.x && mx <= g.gesicht.x + g.gesicht.b && my >= g.gesicht.y &&
                        my <= g.gesicht.y + g.gesicht.h)
                << i;
        }
    }
    EXPECT_EQ(gemessen, w.schaerfe_gesicht ? 1 : 0);
    // The eye verdict shows on exactly one face, the way the verdict has it.
    int beurteilt = 0;
    for (const Gesichtsbox& g : w.boxen) {
        if (g.augen == Augenzustand::NichtGesucht) continue;
        ++beurteilt;
        const Augenzustand soll = w.augen_unklar              ? Augenzustand::Unklar
                                  : w.augen_zu && *w.augen_zu ? Augenzustand::Zu
                                                              : Augenzustand::Offen;
        EXPECT_EQ(g.augen, soll);
        if (g.augen == Augenzustand::Offen) {
            EXPECT_FALSE(g.augenboxen.empty());
        }
    }
    EXPECT_EQ(beurteilt, w.augen_zu || w.augen_unklar ? 1 : 0);
}

}  // namespace culling::fixtures
