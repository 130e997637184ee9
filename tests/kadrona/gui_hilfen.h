// Shared helpers for GUI tests: a window on a temporary data folder, widgets by object name,
// models.json fixtures.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "temp_ordner.h"
#include "test_dienste.h"

namespace kadrona::test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A raw entry as a hand-edited file would hold it: id, name and any further keys.
inline Json model(long long id, const std::string& name, const Json& mehr = Json::object()) {
    Json e = {{"id", id}, {"name", name}};
    for (const auto& [k, v] : mehr.items()) e[k] = v;
    return e;
}

inline std::string datei_lesen(const fs::path& pfad) { return testhilfe::lesen(pfad); }

inline void datei_schreiben(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    testhilfe::schreiben(pfad, inhalt);
}

inline void models_schreiben(const fs::path& daten, const std::vector<Json>& eintraege) {
    datei_schreiben(daten / "models.json", Json{{"version", 1}, {"models", eintraege}}.dump(2));
}

// The entries of models.json as stored.
inline std::vector<Json> models_lesen(const fs::path& daten) {
    const Json datei = Json::parse(datei_lesen(daten / "models.json"));
    return datei.at("models").get<std::vector<Json>>();
}

template <class W>
W* finde(QObject* wurzel, const QString& name) {
    auto* widget = wurzel->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << "no widget " << name.toStdString();
    return widget;
}

inline void klick(QAbstractButton* knopf) { QTest::mouseClick(knopf, Qt::LeftButton); }

// A shown main window on a temporary data folder; the language starts and ends German.
struct FensterTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    TestDienste dienste;
    fs::path daten = tmp / "daten";
    std::unique_ptr<Kadrona> fenster;

    void SetUp() override { set_sprache("de"); }
    void TearDown() override {
        fenster.reset();
        set_sprache("de");
    }

    void starten(const std::optional<std::vector<Json>>& eintraege = std::nullopt) {
        if (eintraege) models_schreiben(daten, *eintraege);
        fenster = std::make_unique<Kadrona>(dienste, daten);
        fenster->show();
    }

    template <class W>
    W* w(const QString& name) {
        return finde<W>(fenster.get(), name);
    }
    QLineEdit* feld(const QString& schluessel) { return w<QLineEdit>("feld_" + schluessel); }
    QTreeView* tree() { return w<QTreeView>("tree"); }
    ModelsTab* models() { return w<ModelsTab>("models_tab"); }

    // The texts of one column of the model table, top to bottom.
    QStringList spalte(int nummer) {
        QStringList texte;
        auto* modell = tree()->model();
        for (int zeile = 0; zeile < modell->rowCount(); ++zeile)
            texte << modell->index(zeile, nummer).data().toString();
        return texte;
    }
    int gewaehlte_zeile() {
        auto zeilen = tree()->selectionModel()->selectedRows();
        return zeilen.isEmpty() ? -1 : zeilen.first().row();
    }
    // Selects a row as the user does with mouse or keyboard.
    void zeile_waehlen(int zeile) { tree()->setCurrentIndex(tree()->model()->index(zeile, 0)); }
    void tippen(const QString& feldname, const QString& text) {
        auto* f = w<QLineEdit>(feldname);
        f->clear();
        QTest::keyClicks(f, text);
    }

    // The stored entry with this name in models.json.
    Json gespeichert(const std::string& name) {
        for (const auto& e : models_lesen(daten))
            if (e.at("name") == name) return e;
        ADD_FAILURE() << "no stored entry " << name;
        return Json::object();
    }
};

}  // namespace kadrona::test
