/*
 * Holds what a check is told, the folder, the rejection rules and the measuring mode, in widgets
 * and turns it into the engine's values on request. The widgets are the store, except for the
 * strictness, which strenge_ keeps exactly while the slider shows the nearest step. A new folder
 * text goes out as ordner_geaendert, rules that can be applied to existing measurements as
 * regeln_geaendert; the other inputs are read when needed. What the engine can do here is asked
 * shortly after construction and again on a language change. Preferences pass through the same
 * widgets.
 */
#include "kadrona/culling_tab/einstellungen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <system_error>

#include "culling/lauf/pruefung.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// Slider steps over the engine's strictness range (0.15 … 0.8): fine enough that 0.2999 is a
// position of its own.
constexpr int STRENGE_SCHRITTE = 65000;
// The bounds are the engine's own, so slider and engine cannot drift apart. Over this range one
// slider step is 0.65 / 65000 = 0.00001.
constexpr double STRENGE_MIN = culling::STRENGE_MIN;
constexpr double STRENGE_MAX = culling::STRENGE_MAX;

// The sidecar choice at a position of the drop-down: the table's row.
const culling::Begleitstil& stil_an(int position) {
    // Positions outside the table are pulled to its ends, so the -1 of a drop-down without a
    // selection gives the first row. The table must have at least one row.
    const auto stile = culling::begleitstile();
    return stile[static_cast<std::size_t>(std::clamp<int>(position, 0, int(stile.size()) - 1))];
}

// "/a/b", "/a/b/" and "/a/./b" are one folder.
std::filesystem::path normal(const std::filesystem::path& pfad) {
    // Works on the text of the path alone and never touches the disk, so a folder that is gone can
    // still be compared, but a link and its target count as two folders.
    std::filesystem::path n = pfad.lexically_normal();
    // Normalising keeps a closing slash, which shows as an empty file name; the parent of "/a/b/"
    // is "/a/b". A bare root has no relative part and stays as it is.
    if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
    return n;
}

}  // namespace

Einstellungen::Einstellungen(Dienste& dienste, QWidget* eltern)
    : QWidget(eltern), dienste_(dienste) {
    setObjectName("einstellungen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_bau_ordnerzeile());
    layout->addWidget(_bau_regeln());
    // Comes after the rows are built, because it sets the slider and its label. The starting value
    // is the engine's default.
    strenge_setzen(culling::Schwellen{}.schaerfe_anteil);
    // The engine's two reports are fetched once the event loop runs, not while the window is being
    // built. With this as context the call is dropped if the widget is gone by then.
    QTimer::singleShot(200, this, [this] {
        _erkennung_anzeigen();
        _genau_anzeigen();
    });
    beim_sprachwechsel(this, [this] { _sprache_anwenden(); });
}

QLayout* Einstellungen::_bau_ordnerzeile() {
    auto* zeile = new QHBoxLayout;
    zeile->addWidget(beschriften(benannt(new QLabel(this), "lbl_ordner"), "a_ordner"));
    feld_ordner_ = benannt(new QLineEdit(this), "var_ordner");
    // textChanged also fires for setText, so a folder picked in the dialog or restored from the
    // preferences is reported just like a typed one.
    connect(feld_ordner_, &QLineEdit::textChanged, this, &Einstellungen::ordner_geaendert);
    zeile->addWidget(feld_ordner_, 1);
    auto* durchsuchen =
        beschriften(benannt(new QPushButton(this), "btn_durchsuchen"), "a_durchsuchen");
    connect(durchsuchen, &QPushButton::clicked, this, &Einstellungen::ordner_waehlen);
    zeile->addWidget(durchsuchen);
    box_rekursiv_ = beschriften(benannt(new QCheckBox(this), "var_rekursiv"), "a_unterordner");
    zeile->addWidget(box_rekursiv_);
    return zeile;
}

QWidget* Einstellungen::_bau_regeln() {
    auto* rahmen = beschriften(benannt(new QGroupBox(this), "rahmen_ausschuss"), "a_ausschuss");
    auto* layout = new QVBoxLayout(rahmen);
    auto* zeile1 = new QHBoxLayout;
    box_schaerfe_ = beschriften(benannt(new QCheckBox(rahmen), "var_schaerfe"), "a_unscharf");
    // Set before the boxes are connected below, so building the widget does not report a change of
    // rules.
    box_schaerfe_->setChecked(true);
    zeile1->addWidget(box_schaerfe_);
    _bau_strenge(zeile1, rahmen);
    zeile1->addStretch(1);
    layout->addLayout(zeile1);

    auto* zeile2 = new QHBoxLayout;
    box_augen_ = beschriften(benannt(new QCheckBox(rahmen), "var_augen"), "a_augen");
    box_augen_->setChecked(true);
    zeile2->addWidget(box_augen_);
    box_belichtung_ = beschriften(benannt(new QCheckBox(rahmen), "var_belichtung"), "a_belichtung");
    zeile2->addWidget(box_belichtung_);
    // Off by default: the folder's verdicts stay exactly as they are until asked.
    box_serien_ = beschriften(benannt(new QCheckBox(rahmen), "var_serien"), "a_serien");
    zeile2->addWidget(box_serien_);
    zeile2->addStretch(1);
    layout->addLayout(zeile2);
    // The eye box is not among them: a run measured without eyes cannot be judged on them.
    for (QCheckBox* box : {box_schaerfe_, box_belichtung_, box_serien_})
        connect(box, &QCheckBox::toggled, this, &Einstellungen::regeln_geaendert);

    // A row of its own: beside the three boxes it does not fit 1080 pixels in German.
    auto* zeile_xmp = new QHBoxLayout;
    _bau_xmp_stil(zeile_xmp, rahmen);
    zeile_xmp->addStretch(1);
    layout->addLayout(zeile_xmp);

    // Off by default: the standard check's verdicts stay what they were until asked.
    auto* zeile3 = new QHBoxLayout;
    box_genau_ = beschriften(benannt(new QCheckBox(rahmen), "var_genau"), "a_genau");
    zeile3->addWidget(box_genau_);
    lbl_genau_ = benannt(new QLabel(rahmen), "lbl_genau");
    lbl_genau_->setStyleSheet(QString("color: %1;").arg(FARBE_BEISPIEL));
    // The reason why it cannot be had names the model's path: wrapped, never widening the window.
    lbl_genau_->setWordWrap(true);
    zeile3->addWidget(lbl_genau_, 1);
    layout->addLayout(zeile3);

    lbl_opencv_ = benannt(new QLabel(rahmen), "lbl_opencv");
    lbl_opencv_->setStyleSheet(QString("color: %1;").arg(FARBE_HINWEIS));
    layout->addWidget(lbl_opencv_, 0, Qt::AlignLeft);
    return rahmen;
}

void Einstellungen::_bau_strenge(QBoxLayout* zeile, QWidget* rahmen) {
    zeile->addWidget(beschriften(benannt(new QLabel(rahmen), "lbl_strenge_titel"), "a_strenge"));
    regler_strenge_ = benannt(new QSlider(Qt::Horizontal, rahmen), "var_strenge");
    regler_strenge_->setRange(0, STRENGE_SCHRITTE);
    // Arrow keys and page keys move in useful amounts; the mouse reaches every fine step.
    regler_strenge_->setSingleStep(STRENGE_SCHRITTE / 130);
    regler_strenge_->setPageStep(STRENGE_SCHRITTE / 13);
    regler_strenge_->setFixedWidth(200);
    zeile->addWidget(regler_strenge_);
    lbl_strenge_ = benannt(new QLabel(rahmen), "lbl_strenge");
    // Room for about forty characters, so the row does not shift as number and wording change with
    // the slider.
    lbl_strenge_->setMinimumWidth(lbl_strenge_->fontMetrics().averageCharWidth() * 40);
    zeile->addWidget(lbl_strenge_);
    connect(regler_strenge_, &QSlider::valueChanged, this, [this](int schritt) {
        // Calculated in double from left to right, so nothing is lost to integer division: step
        // 15000 gives 0.15 + 0.65 * 15000 / 65000 = 0.30.
        strenge_ = STRENGE_MIN + (STRENGE_MAX - STRENGE_MIN) * schritt / STRENGE_SCHRITTE;
        _strenge_anzeigen();
        emit regeln_geaendert();
    });
}

void Einstellungen::_bau_xmp_stil(QBoxLayout* zeile, QWidget* rahmen) {
    zeile->addWidget(beschriften(benannt(new QLabel(rahmen), "lbl_xmp_stil"), "a_xmp_stil"));
    xmp_stil_ = benannt(new QComboBox(rahmen), "var_xmp_stil");
    // The entries are added in the table's order. stil_an relies on that: the position in the
    // drop-down is the row in the table.
    for (const culling::Begleitstil& stil : culling::begleitstile())
        xmp_stil_->addItem(QT(stil.text));
    zeile->addWidget(xmp_stil_);
}

void Einstellungen::_sprache_anwenden() {
    _strenge_anzeigen();
    _erkennung_anzeigen();
    _genau_anzeigen();
    // The entries are renamed in place rather than rebuilt, which keeps the chosen position.
    for (int i = 0; i < xmp_stil_->count(); ++i) xmp_stil_->setItemText(i, QT(stil_an(i).text));
}

QString Einstellungen::ordner_text() const { return feld_ordner_->text().trimmed(); }

// An empty field names no folder. Otherwise both sides are normalised, so another spelling of the
// same path still matches.
bool Einstellungen::nennt_ordner(const std::filesystem::path& ordner) const {
    const QString text = ordner_text();
    return !text.isEmpty() && normal(texte::pfad_aus(u8(text))) == normal(ordner);
}

// Returns the folder as typed, or warns and returns nothing. The call with an error code does not
// throw, so a folder that cannot be read ends in the same warning as a missing one.
std::optional<std::filesystem::path> Einstellungen::ordner_pruefen() {
    const QString text = ordner_text();
    std::error_code fehler;
    std::filesystem::path ordner = texte::pfad_aus(u8(text));
    if (text.isEmpty() || !std::filesystem::is_directory(ordner, fehler)) {
        dienste_.warnung(window(), QT("a_ordner_titel"), QT("a_ordner_ungueltig"));
        return std::nullopt;
    }
    return ordner;
}

bool Einstellungen::rekursiv() const { return box_rekursiv_->isChecked(); }

// Starts from the engine's defaults; thresholds without a widget here keep them.
culling::Schwellen Einstellungen::schwellen() const {
    culling::Schwellen schwellen;
    schwellen.schaerfe_pruefen = box_schaerfe_->isChecked();
    schwellen.schaerfe_anteil = strenge_;
    schwellen.augen_pruefen = box_augen_->isChecked();
    schwellen.belichtung_pruefen = box_belichtung_->isChecked();
    schwellen.serien_vergleichen = box_serien_->isChecked();
    return schwellen;
}

// The box must be enabled as well as ticked, so a check the engine cannot do here is not asked
// for.
culling::Messmodus Einstellungen::modus() const {
    return box_genau_->isEnabled() && box_genau_->isChecked() ? culling::Messmodus::Genau
                                                              : culling::Messmodus::Standard;
}

// Sets the strictness from code without reporting a change of rules. The exact value is kept even
// when it falls between two steps; values outside the range have to be clamped by the caller.
void Einstellungen::strenge_setzen(double wert) {
    strenge_ = wert;
    const double schritt = (wert - STRENGE_MIN) / (STRENGE_MAX - STRENGE_MIN) * STRENGE_SCHRITTE;
    {
        // Without the blocker valueChanged would replace strenge_ with the rounded step and emit
        // regeln_geaendert. For 0.333333 the slider goes to 18333, which would read back as
        // 0.33333.
        QSignalBlocker sperre(regler_strenge_);
        regler_strenge_->setValue(static_cast<int>(std::lround(schritt)));
    }
    // The blocked signal did not update the label, so that is done here.
    _strenge_anzeigen();
}

culling::XmpStil Einstellungen::xmp_stil() const { return stil_an(xmp_stil_->currentIndex()).stil; }

std::string Einstellungen::xmp_beispiel() const {
    return T(stil_an(xmp_stil_->currentIndex()).text);
}

QString Einstellungen::_startordner() const {
    // The folder in the field, or the nearest folder above it that exists; else the pictures.
    std::error_code fehler;
    const QString text = ordner_text();
    if (!text.isEmpty()) {
        // Climbs until a folder exists: with "/a/b/c" typed and only "/a" there, the dialog opens
        // in "/a". A relative path ends the loop by running empty.
        for (std::filesystem::path p = normal(texte::pfad_aus(u8(text))); !p.empty();
             p = p.parent_path()) {
            // A bare root is not accepted as a hit; the pictures folder is the better start then.
            if (p.has_relative_path() && std::filesystem::is_directory(p, fehler))
                return QString::fromStdString(texte::pfad_text(p));
            // The parent of a root is the root itself, so without this the loop would not end.
            if (p == p.parent_path()) break;
        }
    }
    const QString bilder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!bilder.isEmpty() && QDir(bilder).exists()) return bilder;
    return QDir::homePath();
}

void Einstellungen::ordner_waehlen() {
    auto gewaehlt = dienste_.ordner_waehlen(window(), QT("dlg_shooting_waehlen"), _startordner());
    // A cancelled dialog leaves the field as it was.
    if (!gewaehlt) return;
    QString pfad = QDir::toNativeSeparators(*gewaehlt);
    // Removes closing separators but keeps a root whole: "/" is protected by the length, and "C:\"
    // by the last test, since "C:" alone would mean the current folder of that drive.
    while (pfad.size() > 1 && (pfad.endsWith('/') || pfad.endsWith('\\')) && !pfad.endsWith(":\\"))
        pfad.chop(1);
    feld_ordner_->setText(pfad);
}

CullingVorlieben Einstellungen::vorlieben() const {
    CullingVorlieben v;
    v.ordner = u8(ordner_text());
    v.rekursiv = box_rekursiv_->isChecked();
    v.schaerfe = box_schaerfe_->isChecked();
    // The exact value is saved, not the slider's step, so saving and loading again does not shift
    // it.
    v.strenge = strenge_;
    v.augen = box_augen_->isChecked();
    v.belichtung = box_belichtung_->isChecked();
    v.serien = box_serien_->isChecked();
    v.genau = box_genau_->isChecked();
    // Saved by name instead of position, so a reordered table still finds the same style.
    v.xmp_stil = stil_an(xmp_stil_->currentIndex()).name;
    return v;
}

// Restoring reports changes like a user's input: a different folder text or a box that flips sends
// its signal, while the strictness does not.
void Einstellungen::vorlieben_setzen(const CullingVorlieben& v) {
    feld_ordner_->setText(q(v.ordner));
    box_rekursiv_->setChecked(v.rekursiv);
    box_schaerfe_->setChecked(v.schaerfe);
    // A stored value outside the range is pulled to the nearest bound, so 2.0 becomes 0.8.
    strenge_setzen(std::clamp(v.strenge, STRENGE_MIN, STRENGE_MAX));
    box_augen_->setChecked(v.augen);
    box_belichtung_->setChecked(v.belichtung);
    box_serien_->setChecked(v.serien);
    // Unticked again when the accurate check cannot be had here.
    box_genau_->setChecked(v.genau);
    // A name the table does not know matches nothing and leaves the current choice.
    for (int i = 0; i < xmp_stil_->count(); ++i)
        if (v.xmp_stil == stil_an(i).name) xmp_stil_->setCurrentIndex(i);
}

void Einstellungen::_strenge_anzeigen() {
    const double v = strenge_;
    // The limits belong to the band above them: 0.3 already reads as balanced and 0.55 as strict.
    const char* bedeutung = v < 0.3    ? "a_strenge_nachsichtig"
                            : v < 0.55 ? "a_strenge_ausgewogen"
                                       : "a_strenge_streng";
    lbl_strenge_->setText(QT("a_strenge_wert", {{"wert", v}, {"text", T(bedeutung)}}));
}

void Einstellungen::_erkennung_anzeigen() {
    auto [aktiv, grund] = culling::erkennung_meldung();
    lbl_opencv_->setText(aktiv ? QT("a_opencv_aktiv") : QT("a_opencv_aus", {{"grund", grund}}));
    lbl_opencv_->setStyleSheet(QString("color: %1;").arg(aktiv ? FARBE_AKTIV : FARBE_HINWEIS));
}

void Einstellungen::_genau_anzeigen() {
    const auto [da, grund] = culling::genau_meldung();
    box_genau_->setEnabled(da);
    // A disabled box could otherwise stay ticked and be saved as a wish by vorlieben. This also
    // corrects a tick restored before the engine was asked.
    if (!da) box_genau_->setChecked(false);
    box_genau_->setToolTip(QT("a_genau_tipp"));
    lbl_genau_->setToolTip(QT("a_genau_tipp"));
    lbl_genau_->setText(da ? QT("a_genau_info") : QT("a_genau_aus", {{"grund", grund}}));
    lbl_genau_->setStyleSheet(QString("color: %1;").arg(da ? FARBE_BEISPIEL : FARBE_HINWEIS));
}

}  // namespace kadrona
