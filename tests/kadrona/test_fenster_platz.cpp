// Every text of the window fits at its smallest size, in both languages and on both tabs.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "kadrona/culling_tab/einstellungen.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/texte_ui.h"
#include "temp_ordner.h"
#include "test_dienste.h"

namespace kadrona::test {
namespace {

// Each visible button, check box, combo box and label whose text the widget's geometry cuts
// off: narrower or lower than its size hint asks (a wrapped label: lower than its text needs at
// its width).
QStringList abgeschnitten(QWidget* wurzel) {
    QStringList funde;
    auto melden = [&](QWidget* w, const QString& text, QSize soll) {
        funde << QString("%1 \"%2\": %3x%4 < %5x%6")
                     .arg(w->objectName(), text)
                     .arg(w->width())
                     .arg(w->height())
                     .arg(soll.width())
                     .arg(soll.height());
    };
    for (QWidget* w : wurzel->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(wurzel) || w->window() != wurzel) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() ||
                label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            if (label->wordWrap()) {
                const int hoehe = label->heightForWidth(label->width());
                if (hoehe > label->height()) melden(w, label->text(), {label->width(), hoehe});
                continue;
            }
            const QSize soll = label->sizeHint();
            if (label->width() < soll.width() || label->height() < soll.height())
                melden(w, label->text(), soll);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const QSize soll = box->sizeHint();
            if (box->width() < soll.width() || box->height() < soll.height())
                melden(w, box->text(), soll);
        } else if (auto* knopf = qobject_cast<QPushButton*>(w)) {
            // The style's least button width (80 in Fusion) is no text of its own: "+7d" or "EN"
            // fit narrower.
            const QStyle* stil = knopf->style();
            const int rand = 2 * (stil->pixelMetric(QStyle::PM_ButtonMargin, nullptr, knopf) +
                                  stil->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, knopf));
            const int text = knopf->fontMetrics().size(Qt::TextShowMnemonic, knopf->text()).width();
            const QSize soll(std::min(knopf->sizeHint().width(), text + rand),
                             knopf->sizeHint().height());
            if (!knopf->text().isEmpty() &&
                (knopf->width() < soll.width() || knopf->height() < soll.height()))
                melden(w, knopf->text(), soll);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QSize soll = combo->sizeHint();
            if (combo->width() < soll.width() || combo->height() < soll.height())
                melden(w, combo->currentText(), soll);
        }
    }
    return funde;
}

TEST(FensterPlatz, KeinTextAbgeschnittenBeiKleinsterGroesse) {
    testhilfe::TempOrdner ordner;
    TestDienste dienste;
    for (const char* sprache : {"de", "en"}) {
        set_sprache(sprache);
        Kadrona fenster(dienste, ordner / "daten");
        fenster.resize(1080, 720);
        fenster.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
        // The face-detection and accurate-check lines arrive a moment after the start.
        QTest::qWait(400);
        EXPECT_EQ(fenster.size(), QSize(1080, 720)) << sprache;
        // The longest texts the culling tab's lines take on.
        fenster.findChild<Einstellungen*>("einstellungen")->strenge_setzen(0.8);
        fenster.findChild<QLabel*>("lbl_ergebnis")
            ->setText(
                QT("a_ergebnis_serien", {{"gesamt", 1234LL}, {"raus", 567LL}, {"serien", 89LL}}));
        fenster.findChild<QLabel*>("lbl_fortschritt")
            ->setText(QT("a_abgebrochen", {{"gemessen", 1234LL}, {"gesamt", 1234LL}}));
        auto* tabs = fenster.findChild<QTabWidget*>("tabs");
        for (int seite = 0; seite < tabs->count(); ++seite) {
            tabs->setCurrentIndex(seite);
            QApplication::processEvents();
            const QStringList funde = abgeschnitten(&fenster);
            const std::string wo = sprache + (", " + tabs->tabText(seite).trimmed().toStdString());
            EXPECT_TRUE(funde.isEmpty()) << wo << ":\n" << funde.join('\n').toStdString();
            if (const char* bild = std::getenv("KADRONA_PLATZ_BILD"))
                fenster.grab().save(QString("%1_%2_%3.png").arg(bild, sprache).arg(seite));
        }
    }
    set_sprache("de");
}

}  // namespace
}  // namespace kadrona::test
