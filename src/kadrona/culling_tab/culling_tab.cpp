// Layout of the culling tab, its settings and the language switch.
#include "kadrona/culling_tab/culling_tab.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>
#include <system_error>

#include "culling/messen.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/lauf_queue.h"
#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

constexpr const char* FARBE_AKTIV = "#1b6b1b";
constexpr const char* FARBE_AUS = "#8a5a00";

template <class W>
W* benannt(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

CullingTab::CullingTab(Kadrona& fenster) : QWidget(&fenster), fenster_(fenster) {
    setObjectName("culling_tab");
    if (!fenster_.lauf_queue) fenster_.lauf_queue = std::make_shared<LaufQueue>();
    auto& f = fenster_;
    auto* layout = new QVBoxLayout(this);

    // Folder row.
    auto* ordner_zeile = new QHBoxLayout;
    ordner_zeile->addWidget(
        f._reg(benannt(new QLabel(QT("a_ordner"), this), "lbl_ordner"), "a_ordner"));
    var_ordner = benannt(new QLineEdit(this), "var_ordner");
    ordner_zeile->addWidget(var_ordner, 1);
    btn_durchsuchen = f._reg(benannt(new QPushButton(QT("a_durchsuchen"), this), "btn_durchsuchen"),
                             "a_durchsuchen");
    connect(btn_durchsuchen, &QPushButton::clicked, this, &CullingTab::ordner_waehlen);
    ordner_zeile->addWidget(btn_durchsuchen);
    var_rekursiv =
        f._reg(benannt(new QCheckBox(QT("a_unterordner"), this), "var_rekursiv"), "a_unterordner");
    ordner_zeile->addWidget(var_rekursiv);
    layout->addLayout(ordner_zeile);

    // What counts as a reject.
    auto* rahmen =
        f._reg(benannt(new QGroupBox(QT("a_ausschuss"), this), "rahmen_ausschuss"), "a_ausschuss");
    auto* rahmen_layout = new QVBoxLayout(rahmen);
    auto* zeile1 = new QHBoxLayout;
    var_schaerfe =
        f._reg(benannt(new QCheckBox(QT("a_unscharf"), rahmen), "var_schaerfe"), "a_unscharf");
    var_schaerfe->setChecked(true);
    zeile1->addWidget(var_schaerfe);
    zeile1->addWidget(
        f._reg(benannt(new QLabel(QT("a_strenge"), rahmen), "lbl_strenge_titel"), "a_strenge"));
    slider_strenge = benannt(new QSlider(Qt::Horizontal, rahmen), "var_strenge");
    slider_strenge->setRange(0, STRENGE_SCHRITTE);
    // Arrow keys and page keys move in useful amounts; the mouse reaches every fine step.
    slider_strenge->setSingleStep(STRENGE_SCHRITTE / 130);
    slider_strenge->setPageStep(STRENGE_SCHRITTE / 13);
    slider_strenge->setFixedWidth(200);
    zeile1->addWidget(slider_strenge);
    lbl_strenge = benannt(new QLabel(rahmen), "lbl_strenge");
    lbl_strenge->setMinimumWidth(lbl_strenge->fontMetrics().averageCharWidth() * 40);
    zeile1->addWidget(lbl_strenge);
    zeile1->addStretch(1);
    rahmen_layout->addLayout(zeile1);
    auto* zeile2 = new QHBoxLayout;
    var_augen = f._reg(benannt(new QCheckBox(QT("a_augen"), rahmen), "var_augen"), "a_augen");
    var_augen->setChecked(true);
    zeile2->addWidget(var_augen);
    var_belichtung = f._reg(benannt(new QCheckBox(QT("a_belichtung"), rahmen), "var_belichtung"),
                            "a_belichtung");
    zeile2->addWidget(var_belichtung);
    _serien_knopf_bauen(zeile2);
    _xmp_stil_bauen(zeile2);
    zeile2->addStretch(1);
    rahmen_layout->addLayout(zeile2);
    lbl_opencv = benannt(new QLabel(rahmen), "lbl_opencv");
    lbl_opencv->setStyleSheet(QString("color: %1;").arg(FARBE_AUS));
    rahmen_layout->addWidget(lbl_opencv, 0, Qt::AlignLeft);
    layout->addWidget(rahmen);
    strenge_setzen(0.45);
    connect(slider_strenge, &QSlider::valueChanged, this, [this](int schritt) {
        var_strenge = STRENGE_MIN + (STRENGE_MAX - STRENGE_MIN) * schritt / STRENGE_SCHRITTE;
        _strenge_anzeigen();
    });

    // Control row.
    auto* steuerung = new QHBoxLayout;
    btn_pruefen =
        f._reg(benannt(new QPushButton(QT("a_pruefen"), this), "btn_pruefen"), "a_pruefen");
    connect(btn_pruefen, &QPushButton::clicked, this, &CullingTab::pruefung_starten);
    steuerung->addWidget(btn_pruefen);
    btn_abbruch =
        f._reg(benannt(new QPushButton(QT("a_abbrechen"), this), "btn_abbruch"), "a_abbrechen");
    btn_abbruch->setEnabled(false);
    connect(btn_abbruch, &QPushButton::clicked, this,
            [this] { fenster_.abbruch_flagge->store(true); });
    steuerung->addWidget(btn_abbruch);
    fortschritt = benannt(new QProgressBar(this), "fortschritt");
    fortschritt->setFixedWidth(320);
    fortschritt->setRange(0, 1);
    fortschritt->setValue(0);
    fortschritt->setTextVisible(false);
    steuerung->addWidget(fortschritt);
    lbl_fortschritt = benannt(new QLabel(this), "lbl_fortschritt");
    steuerung->addWidget(lbl_fortschritt, 1);
    layout->addLayout(steuerung);
    _speicher_hinweis_bauen(layout);

    // Results and preview side by side.
    auto* teiler = benannt(new QSplitter(Qt::Horizontal, this), "teiler");
    modell = new ErgebnisModell(this);
    tree_bilder = benannt(new QTreeView(teiler), "tree_bilder");
    tree_bilder->setModel(modell);
    tree_bilder->setRootIsDecorated(false);
    tree_bilder->setItemsExpandable(false);
    tree_bilder->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_bilder->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_bilder->setAllColumnsShowFocus(true);
    tree_bilder->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_bilder->header()->setStretchLastSection(false);
    tree_bilder->header()->setSectionsMovable(false);
    zeilenhoehe_setzen(tree_bilder);
    const int breiten[ErgebnisModell::SPALTEN] = {44, 200, 70, 60, 60, 320};
    for (int spalte = 0; spalte < ErgebnisModell::SPALTEN; ++spalte)
        tree_bilder->setColumnWidth(spalte, breiten[spalte]);
    spalten_beschriften();
    connect(tree_bilder->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CullingTab::vorschau_zeigen);
    tree_bilder->installEventFilter(this);
    tree_bilder->viewport()->installEventFilter(this);

    auto* rechts = new QWidget(teiler);
    auto* rechts_layout = new QVBoxLayout(rechts);
    rechts_layout->setContentsMargins(0, 0, 0, 0);
    lbl_vorschau =
        f._reg(benannt(new QLabel(QT("a_vorschau"), rechts), "lbl_vorschau"), "a_vorschau");
    lbl_vorschau->setAlignment(Qt::AlignCenter);
    lbl_vorschau->setStyleSheet("background: #202020; color: #cccccc;");
    // The pixmap must never push the pane wider; the box follows the pane instead.
    lbl_vorschau->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    rechts_layout->addWidget(lbl_vorschau, 1);
    lbl_bilddetails = benannt(new QLabel(rechts), "lbl_bilddetails");
    lbl_bilddetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_bilddetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rechts_layout->addWidget(lbl_bilddetails);
    teiler->addWidget(tree_bilder);
    teiler->addWidget(rechts);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);
    teiler->setSizes({3 * 460 / 2, 460});
    layout->addWidget(teiler, 1);

    // Bottom row.
    auto* unten = new QHBoxLayout;
    btn_umschalten = f._reg(benannt(new QPushButton(QT("a_umschalten"), this), "btn_umschalten"),
                            "a_umschalten");
    connect(btn_umschalten, &QPushButton::clicked, this, &CullingTab::markierung_umschalten);
    unten->addWidget(btn_umschalten);
    btn_aussortieren =
        f._reg(benannt(new QPushButton(QT("a_markierte_raus"), this), "btn_aussortieren"),
               "a_markierte_raus");
    connect(btn_aussortieren, &QPushButton::clicked, this, &CullingTab::aussortieren);
    unten->addWidget(btn_aussortieren);
    _xmp_knopf_bauen(unten);
    btn_zuruecknehmen =
        f._reg(benannt(new QPushButton(QT("a_zuruecknehmen"), this), "btn_zuruecknehmen"),
               "a_zuruecknehmen");
    connect(btn_zuruecknehmen, &QPushButton::clicked, this, &CullingTab::lauf_zuruecknehmen);
    unten->addWidget(btn_zuruecknehmen);
    btn_vermerken =
        f._reg(benannt(new QPushButton(QT("a_vermerken"), this), "btn_vermerken"), "a_vermerken");
    connect(btn_vermerken, &QPushButton::clicked, this, &CullingTab::ordner_vermerken);
    unten->addWidget(btn_vermerken);
    unten->addStretch(1);
    lbl_ergebnis = benannt(new QLabel(this), "lbl_ergebnis");
    unten->addWidget(lbl_ergebnis);
    layout->addLayout(unten);

    QTimer::singleShot(200, this, &CullingTab::_opencv_pruefen);
}

CullingTab::~CullingTab() = default;

void CullingTab::strenge_setzen(double wert) {
    var_strenge = wert;
    const double schritt = (wert - STRENGE_MIN) / (STRENGE_MAX - STRENGE_MIN) * STRENGE_SCHRITTE;
    {
        QSignalBlocker sperre(slider_strenge);
        slider_strenge->setValue(static_cast<int>(std::lround(schritt)));
    }
    _strenge_anzeigen();
}

void CullingTab::_strenge_anzeigen() {
    const double v = var_strenge;
    const char* bedeutung = v < 0.3    ? "a_strenge_nachsichtig"
                            : v < 0.55 ? "a_strenge_ausgewogen"
                                       : "a_strenge_streng";
    lbl_strenge->setText(QT("a_strenge_wert", {{"wert", v}, {"text", T(bedeutung)}}));
}

void CullingTab::_opencv_pruefen() {
    auto [aktiv, grund] = culling::erkennung_status();
    if (aktiv) {
        lbl_opencv->setText(QT("a_opencv_aktiv"));
        lbl_opencv->setStyleSheet(QString("color: %1;").arg(FARBE_AKTIV));
    } else {
        lbl_opencv->setText(QT("a_opencv_aus", {{"grund", grund}}));
        lbl_opencv->setStyleSheet(QString("color: %1;").arg(FARBE_AUS));
    }
}

void CullingTab::ordner_waehlen() {
    auto gewaehlt = fenster_.dienste.ordner_waehlen(&fenster_, QT("dlg_shooting_waehlen"));
    if (!gewaehlt) return;
    QString pfad = QDir::toNativeSeparators(*gewaehlt);
    while (pfad.size() > 1 && (pfad.endsWith('/') || pfad.endsWith('\\')) && !pfad.endsWith(":\\"))
        pfad.chop(1);
    var_ordner->setText(pfad);
}

std::optional<std::filesystem::path> CullingTab::_ordner_pruefen() {
    const QString text = var_ordner->text().trimmed();
    std::error_code fehler;
    std::filesystem::path ordner = texte::pfad_aus(u8(text));
    // An empty field would name the working folder; never act on a folder nobody chose.
    if (text.isEmpty() || !std::filesystem::is_directory(ordner, fehler)) {
        fenster_.dienste.warnung(&fenster_, QT("a_ordner_titel"), QT("a_ordner_ungueltig"));
        return std::nullopt;
    }
    return ordner;
}

void CullingTab::sprache_anwenden_labels() {
    _strenge_anzeigen();
    _opencv_pruefen();
    _xmp_stil_beschriften();
    _speicher_hinweis_zeigen();
    // The registry put the caption back; a shown image keeps its place over it.
    if (_vorschau_bild) {
        lbl_vorschau->clear();
        lbl_vorschau->setPixmap(QPixmap::fromImage(*_vorschau_bild));
    }
}

void CullingTab::sprache_anwenden_ergebnis() {
    if (!bewertungen.empty()) ergebnis_fuellen();
}

void CullingTab::spalten_beschriften() {
    modell->ueberschriften_setzen({QT("sp_marke"), QT("sp_datei"), QT("sp_schaerfe"),
                                   QT("sp_gesicht"), QT("sp_serie"), QT("sp_befund")});
}

bool CullingTab::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == tree_bilder && ereignis->type() == QEvent::KeyPress) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (taste->key() == Qt::Key_Space && taste->modifiers() == Qt::NoModifier) {
            markierung_umschalten();
            return true;
        }
    }
    if (objekt == tree_bilder->viewport() && ereignis->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton) {
            markierung_umschalten();
            return true;
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

}  // namespace kadrona
