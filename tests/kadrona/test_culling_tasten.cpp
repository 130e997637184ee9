// The culling tab's key table: every row bound once at its place and nothing bound beside it, the
// overview made from it in both languages, and the overview's box with its keys in a column of
// their own.
#include <QDialog>
#include <QShortcut>
#include <QTableWidget>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "culling/urteil/entscheidung.h"
#include "culling_hilfen.h"
#include "kadrona/culling_tab/tasten.h"
#include "kadrona/dienste.h"

namespace kadrona::test {
namespace {

using Tastenliste = CullingGui;

// The overview as the tab hands it over: rows of keys and texts ("links\trechts" lines),
// headings on lines of their own.
std::vector<Dienste::Uebersichtszeile> zeilen_aus(const std::string& text) {
    std::vector<Dienste::Uebersichtszeile> zeilen;
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        const std::size_t ende = std::min(text.find('\n', anfang), text.size());
        const QString zeile = QString::fromStdString(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
        if (zeile.isEmpty()) continue;
        const qsizetype tab = zeile.indexOf('\t');
        if (tab < 0)
            zeilen.push_back({{}, zeile, true});
        else
            zeilen.push_back({zeile.left(tab), zeile.mid(tab + 1), false});
    }
    return zeilen;
}

TEST_F(Tastenliste, JedeZeileIstAnIhremOrtGebundenUndNichtsDaneben) {
    const std::map<Tastenort, QWidget*> orte{
        {Tastenort::Tab, tab},
        {Tastenort::Bild, w<QWidget>("stapel")},
        {Tastenort::Vergleich, w<QWidget>("vergleich")},
    };
    // Every shortcut in the tab, by its key.
    std::multimap<QString, const QShortcut*> gebunden;
    for (const QShortcut* s : tab->findChildren<QShortcut*>())
        gebunden.emplace(s->key().toString(QKeySequence::PortableText), s);

    std::size_t erwartet = 0;
    for (const Taste& t : tastentabelle()) {
        SCOPED_TRACE(t.text);
        if (t.ort == Tastenort::Ordnerfeld) continue;  // the field's own Enter (a test of its own)
        QList<QKeySequence> alle = t.tasten;
        alle.append(t.auch);
        for (const QKeySequence& folge : alle) {
            const QString name = folge.toString(QKeySequence::PortableText);
            // Twice the same key in overlapping places would make Qt do neither.
            ASSERT_EQ(gebunden.count(name), 1u) << name.toStdString();
            const QShortcut* s = gebunden.find(name)->second;
            EXPECT_EQ(s->parent(), orte.at(t.ort)) << name.toStdString();
            EXPECT_EQ(s->context(), Qt::WidgetWithChildrenShortcut);
            EXPECT_EQ(s->autoRepeat(), t.wiederholen) << name.toStdString();
            EXPECT_TRUE(s->isEnabled());
            ++erwartet;
        }
    }
    // No key bound outside the table.
    EXPECT_EQ(gebunden.size(), erwartet);
}

TEST_F(Tastenliste, UebersichtNenntJedeZeileInBeidenSprachen) {
    const std::vector<std::string> farben_de{"Rot", "Gelb", "Grün", "Blau"};
    for (const char* sprache : {"de", "en"}) {
        SCOPED_TRACE(sprache);
        set_sprache(sprache);
        dienste.meldungen.clear();
        klicken("btn_tasten");
        ASSERT_EQ(dienste.meldungen.size(), 1u);
        const std::vector<Dienste::Uebersichtszeile> zeilen = zeilen_aus(dienste.meldungen[0].text);
        const auto& tabelle = texttabelle().at(sprache);
        for (const Taste& t : tastentabelle()) {
            SCOPED_TRACE(t.text);
            ASSERT_TRUE(tabelle.contains(t.text));
            const QString tasten = tasten_text(t);
            EXPECT_FALSE(tasten.contains("tn_")) << tasten.toStdString();
            const auto zeile = std::find_if(zeilen.begin(), zeilen.end(), [&](const auto& z) {
                return !z.ueberschrift && z.links == tasten;
            });
            ASSERT_NE(zeile, zeilen.end()) << tasten.toStdString();
            EXPECT_FALSE(zeile->rechts.contains('{')) << zeile->rechts.toStdString();
            EXPECT_NE(zeile->rechts.toStdString(), t.text);
        }
        // One heading per place, each before its rows.
        EXPECT_EQ(std::count_if(zeilen.begin(), zeilen.end(),
                                [](const auto& z) { return z.ueberschrift; }),
                  4);
        EXPECT_TRUE(zeilen.front().ueberschrift);
        // The label keys follow the colour table: its keys and names.
        const auto farbzeile = std::find_if(zeilen.begin(), zeilen.end(), [](const auto& z) {
            return z.links == QString("%1 \u2013 %2")
                                  .arg(culling::FARBEN.front().taste)
                                  .arg(culling::FARBEN.back().taste);
        });
        ASSERT_NE(farbzeile, zeilen.end());
        for (const culling::Farbeintrag& f : culling::FARBEN)
            EXPECT_TRUE(farbzeile->rechts.contains(QT(f.text))) << f.name;
    }
    // Keys with names of their own are named in the window's language.
    set_sprache("de");
    klicken("btn_tasten");
    const std::string de = dienste.meldungen.back().text;
    for (const char* zeile :
         {"Strg+Z\tletzte Entscheidung zurücknehmen", "Leertaste\tMarkierung umschalten",
          "Pos1 / Ende\terste / letzte Aufnahme", "F5\tOrdner prüfen", "Eingabe\tOrdner prüfen",
          "0 \u2013 5\tSterne", "6 \u2013 9\tFarbe Rot, Gelb, Grün, Blau (nochmals: weg)"})
        EXPECT_NE(de.find(zeile), std::string::npos) << zeile;
    set_sprache("en");
    klicken("btn_tasten");
    const std::string en = dienste.meldungen.back().text;
    for (const char* zeile : {"Ctrl+Z\tundo the last decision", "Page Up / Page Down\tpage by page",
                              "Esc\tback to the list", "Enter\tcheck the folder"})
        EXPECT_NE(en.find(zeile), std::string::npos) << zeile;
}

// The box keeps every key in its own column, however long the longest key or text is.
TEST_F(Tastenliste, UebersichtsfensterHatEineSpalteFuerDieTasten) {
    for (const char* sprache : {"de", "en"}) {
        SCOPED_TRACE(sprache);
        set_sprache(sprache);
        dienste.meldungen.clear();
        klicken("btn_tasten");
        ASSERT_EQ(dienste.meldungen.size(), 1u);
        const auto zeilen = zeilen_aus(dienste.meldungen[0].text);
        std::unique_ptr<QDialog> fenster(uebersicht_fenster(
            nullptr, QString::fromStdString(dienste.meldungen[0].titel), zeilen));
        fenster->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
        auto* tabelle = finde<QTableWidget>(fenster.get(), "uebersicht_tabelle");
        ASSERT_EQ(tabelle->rowCount(), static_cast<int>(zeilen.size()));
        const QFontMetrics masse(tabelle->font());
        for (int z = 0; z < tabelle->rowCount(); ++z) {
            const auto& zeile = zeilen[static_cast<std::size_t>(z)];
            if (zeile.ueberschrift) {
                EXPECT_EQ(tabelle->columnSpan(z, 0), 2) << z;
                continue;
            }
            ASSERT_TRUE(tabelle->item(z, 0) && tabelle->item(z, 1)) << z;
            EXPECT_EQ(tabelle->item(z, 0)->text(), zeile.links);
            EXPECT_EQ(tabelle->item(z, 1)->text(), zeile.rechts);
            EXPECT_GT(tabelle->columnWidth(0), masse.horizontalAdvance(zeile.links))
                << zeile.links.toStdString();
            EXPECT_GT(tabelle->columnWidth(1), masse.horizontalAdvance(zeile.rechts))
                << zeile.rechts.toStdString();
        }
        // Both columns are in view: nothing is cut off at the right.
        EXPECT_GE(tabelle->viewport()->width(), tabelle->columnWidth(0) + tabelle->columnWidth(1));
        if (const char* bild = std::getenv("KADRONA_UEBERSICHT_BILD"))
            fenster->grab().save(QString(bild) + "_" + sprache + ".png");
    }
}

}  // namespace
}  // namespace kadrona::test
