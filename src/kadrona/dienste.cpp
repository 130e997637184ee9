/*
 * Holds the fallback answers of the service interface and its real implementation on Qt's dialogs,
 * clipboard and clock. An implementation that overrides only the pure virtual methods behaves as
 * if each file chooser was cancelled, and gets its two-column overview as plain text through
 * information(). The real one replaces these fallbacks too and shows the overview in the table box
 * that uebersicht_fenster builds. Its message boxes, choosers and overview block the caller until
 * the user closes them. Callers get it from echte_dienste as a pointer to the interface.
 */
#include "kadrona/dienste.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/oeffnen/oeffnen.h"

namespace kadrona {

// The same answer as a cancelled chooser, so callers need no separate case for running without a
// human.
std::optional<Dienste::Dateiwahl> Dienste::datei_speichern(QWidget*, const QString&,
                                                           const QStringList&, const QString&) {
    return std::nullopt;
}

std::optional<Dienste::Dateiwahl> Dienste::datei_oeffnen(QWidget*, const QString&,
                                                         const QStringList&) {
    return std::nullopt;
}

// Example: a heading "View", a row F / Face, then a heading "List" give "View", "F<tab>Face", an
// empty line and "List". The extra line break before a heading makes that empty line and is
// dropped for the first one, where text is still empty.
void Dienste::uebersicht(QWidget* eltern, const QString& titel,
                         const std::vector<Uebersichtszeile>& zeilen) {
    QString text;
    for (const Uebersichtszeile& z : zeilen) {
        if (z.ueberschrift)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + z.rechts + "\n";
        else
            text += z.links + "\t" + z.rechts + "\n";
    }
    // trimmed() removes the line break that the last row leaves behind.
    information(eltern, titel, text.trimmed());
}

// Builds the box without showing it. Table, layout and buttons belong to the box; the caller gets
// the box itself and either deletes it or leaves that to eltern, which may be null only in the
// first case.
QDialog* uebersicht_fenster(QWidget* eltern, const QString& titel,
                            const std::vector<Dienste::Uebersichtszeile>& zeilen) {
    auto* fenster = new QDialog(eltern);
    fenster->setObjectName("uebersicht");
    fenster->setWindowTitle(titel);
    auto* layout = new QVBoxLayout(fenster);
    auto* tabelle = new QTableWidget(static_cast<int>(zeilen.size()), 2, fenster);
    tabelle->setObjectName("uebersicht_tabelle");
    tabelle->horizontalHeader()->hide();
    tabelle->verticalHeader()->hide();
    tabelle->setShowGrid(false);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle->setFocusPolicy(Qt::NoFocus);
    tabelle->setWordWrap(false);
    tabelle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int z = 0; z < static_cast<int>(zeilen.size()); ++z) {
        const Dienste::Uebersichtszeile& zeile = zeilen[static_cast<std::size_t>(z)];
        if (zeile.ueberschrift) continue;
        tabelle->setItem(z, 0, new QTableWidgetItem(zeile.links));
        tabelle->setItem(z, 1, new QTableWidgetItem(zeile.rechts));
    }
    // The columns fit the keys and their texts; the headings come after, so they widen neither.
    tabelle->resizeColumnsToContents();
    // Two average characters of extra width keep the longest key apart from the text beside it.
    tabelle->setColumnWidth(
        0, tabelle->columnWidth(0) + 2 * tabelle->fontMetrics().averageCharWidth());
    QFont fett = tabelle->font();
    fett.setBold(true);
    // Starts as the width both columns need for the plain rows; the loop below raises it when a
    // heading is wider.
    int breite = tabelle->columnWidth(0) + tabelle->columnWidth(1);
    for (int z = 0; z < static_cast<int>(zeilen.size()); ++z) {
        const Dienste::Uebersichtszeile& zeile = zeilen[static_cast<std::size_t>(z)];
        if (!zeile.ueberschrift) continue;
        auto* kopf = new QTableWidgetItem(zeile.rechts);
        kopf->setFont(fett);
        tabelle->setItem(z, 0, kopf);
        // The heading sits in column 0 and covers one row and two columns, so column 1 needs no
        // item here.
        tabelle->setSpan(z, 0, 1, 2);
        breite = std::max(breite, QFontMetrics(fett).horizontalAdvance(zeile.rechts) + 16);
    }
    // The second column takes up whatever a wide heading adds. With columns of 80 and 200 and a
    // heading of 320, breite is 320 + 16 = 336 and column 1 grows to 256; without a wide heading
    // it stays 200.
    tabelle->setColumnWidth(1, breite - tabelle->columnWidth(0));
    // Has to come before the heights are added up, or the sum would use the old row heights.
    tabelle->resizeRowsToContents();
    int hoehe = 0;
    for (int z = 0; z < tabelle->rowCount(); ++z) hoehe += tabelle->rowHeight(z);
    const int rahmen = 2 * tabelle->frameWidth();
    // The horizontal scroll bar is off, so the width must hold both columns, the frame and a
    // vertical scroll bar, or text would be cut with no way to reach it.
    tabelle->setMinimumWidth(breite + rahmen + tabelle->verticalScrollBar()->sizeHint().width());
    // The minimum height stops at 640 pixels; a longer list can be scrolled instead of forcing the
    // box off a small screen.
    tabelle->setMinimumHeight(std::min(hoehe + rahmen, 640));
    layout->addWidget(tabelle);
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, fenster);
    // The Close button has the reject role, so it raises rejected, not accepted.
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, fenster, &QDialog::reject);
    layout->addWidget(knoepfe);
    return fenster;
}

namespace {

// The position of the chosen file type in the list.
int filter_position(const QStringList& filter, const QString& gewaehlt) {
    // indexOf gives -1 for a type that is not in the list; that counts as position 0. An empty
    // list gives 0 as well, so callers must not take 0 as proof that an entry exists.
    const auto position = filter.indexOf(gewaehlt);
    return position < 0 ? 0 : static_cast<int>(position);
}

class EchteDienste final : public Dienste {
  public:
    void information(QWidget* eltern, const QString& titel, const QString& text) override {
        QMessageBox::information(eltern, titel, text);
    }
    void warnung(QWidget* eltern, const QString& titel, const QString& text) override {
        QMessageBox::warning(eltern, titel, text);
    }
    void fehler(QWidget* eltern, const QString& titel, const QString& text) override {
        QMessageBox::critical(eltern, titel, text);
    }
    bool frage(QWidget* eltern, const QString& titel, const QString& text) override {
        // Only a click on Yes counts as consent; dismissing the box gives false.
        return QMessageBox::question(eltern, titel, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    std::optional<QString> ordner_waehlen(QWidget* eltern, const QString& titel,
                                          const QString& start) override {
        QString ordner = QFileDialog::getExistingDirectory(eltern, titel, start);
        if (ordner.isEmpty()) return std::nullopt;
        // Converted before the loop, which compares with the native separator: on Windows
        // "D:/Fotos/" becomes "D:\Fotos\" and then "D:\Fotos".
        QString nativ = QDir::toNativeSeparators(ordner);
        // No trailing separator, except for a root such as "/" or "C:\".
        while (nativ.size() > 1 && nativ.endsWith(QDir::separator()) && !nativ.endsWith(":\\"))
            nativ.chop(1);
        return nativ;
    }
    std::optional<Dateiwahl> datei_speichern(QWidget* eltern, const QString& titel,
                                             const QStringList& filter,
                                             const QString& vorschlag) override {
        // Preselects the first type, and the chooser writes the user's final choice back into it.
        // value(0) gives an empty string for an empty list, where plain indexing would be out of
        // range.
        QString gewaehlt = filter.value(0);
        // The program replaces nothing unseen (a file there is copied aside first), so the
        // chooser's own question about replacing is left in place as a second look.
        const QString datei =
            QFileDialog::getSaveFileName(eltern, titel, vorschlag, filter.join(";;"), &gewaehlt);
        if (datei.isEmpty()) return std::nullopt;
        return Dateiwahl{QDir::toNativeSeparators(datei), filter_position(filter, gewaehlt)};
    }
    std::optional<Dateiwahl> datei_oeffnen(QWidget* eltern, const QString& titel,
                                           const QStringList& filter) override {
        QString gewaehlt = filter.value(0);
        const QString datei =
            QFileDialog::getOpenFileName(eltern, titel, QString(), filter.join(";;"), &gewaehlt);
        if (datei.isEmpty()) return std::nullopt;
        return Dateiwahl{QDir::toNativeSeparators(datei), filter_position(filter, gewaehlt)};
    }
    void uebersicht(QWidget* eltern, const QString& titel,
                    const std::vector<Uebersichtszeile>& zeilen) override {
        // Deleted here once exec() returns, even though it has a parent; otherwise each call would
        // leave a closed box behind until eltern goes.
        std::unique_ptr<QDialog> fenster(uebersicht_fenster(eltern, titel, zeilen));
        fenster->exec();
    }
    void zwischenablage_setzen(const QString& text) override {
        QApplication::clipboard()->setText(text);
    }
    bool url_oeffnen(const std::string& adresse) override { return oeffnen::url(adresse); }
    bool pfad_oeffnen(const std::filesystem::path& pfad) override { return oeffnen::pfad(pfad); }
    std::string heute_iso() override {
        return QDate::currentDate().toString(Qt::ISODate).toStdString();
    }
};

}  // namespace

std::unique_ptr<Dienste> echte_dienste() { return std::make_unique<EchteDienste>(); }

}  // namespace kadrona
