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
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

CullingTab::CullingTab(Dienste& dienste, Kartei& kartei, std::filesystem::path speicher,
                       QWidget* eltern)
    : QWidget(eltern),
      dienste_(dienste),
      kartei_(kartei),
      speicher_(std::move(speicher)),
      queue_(std::make_shared<LaufQueue>()) {
    setObjectName("culling_tab");
    auto* layout = new QVBoxLayout(this);

    // Folder row.
    auto* ordner_zeile = new QHBoxLayout;
    ordner_zeile->addWidget(
        beschriften(benannt(new QLabel(QT("a_ordner"), this), "lbl_ordner"), "a_ordner"));
    feld_ordner_ = benannt(new QLineEdit(this), "var_ordner");
    ordner_zeile->addWidget(feld_ordner_, 1);
    auto* durchsuchen = beschriften(
        benannt(new QPushButton(QT("a_durchsuchen"), this), "btn_durchsuchen"), "a_durchsuchen");
    connect(durchsuchen, &QPushButton::clicked, this, &CullingTab::ordner_waehlen);
    ordner_zeile->addWidget(durchsuchen);
    box_rekursiv_ = beschriften(benannt(new QCheckBox(QT("a_unterordner"), this), "var_rekursiv"),
                                "a_unterordner");
    ordner_zeile->addWidget(box_rekursiv_);
    layout->addLayout(ordner_zeile);

    // What counts as a reject.
    auto* rahmen = beschriften(benannt(new QGroupBox(QT("a_ausschuss"), this), "rahmen_ausschuss"),
                               "a_ausschuss");
    auto* rahmen_layout = new QVBoxLayout(rahmen);
    auto* zeile1 = new QHBoxLayout;
    box_schaerfe_ =
        beschriften(benannt(new QCheckBox(QT("a_unscharf"), rahmen), "var_schaerfe"), "a_unscharf");
    box_schaerfe_->setChecked(true);
    zeile1->addWidget(box_schaerfe_);
    zeile1->addWidget(beschriften(benannt(new QLabel(QT("a_strenge"), rahmen), "lbl_strenge_titel"),
                                  "a_strenge"));
    regler_strenge_ = benannt(new QSlider(Qt::Horizontal, rahmen), "var_strenge");
    regler_strenge_->setRange(0, STRENGE_SCHRITTE);
    // Arrow keys and page keys move in useful amounts; the mouse reaches every fine step.
    regler_strenge_->setSingleStep(STRENGE_SCHRITTE / 130);
    regler_strenge_->setPageStep(STRENGE_SCHRITTE / 13);
    regler_strenge_->setFixedWidth(200);
    zeile1->addWidget(regler_strenge_);
    lbl_strenge_ = benannt(new QLabel(rahmen), "lbl_strenge");
    lbl_strenge_->setMinimumWidth(lbl_strenge_->fontMetrics().averageCharWidth() * 40);
    zeile1->addWidget(lbl_strenge_);
    zeile1->addStretch(1);
    rahmen_layout->addLayout(zeile1);
    auto* zeile2 = new QHBoxLayout;
    box_augen_ = beschriften(benannt(new QCheckBox(QT("a_augen"), rahmen), "var_augen"), "a_augen");
    box_augen_->setChecked(true);
    zeile2->addWidget(box_augen_);
    box_belichtung_ = beschriften(
        benannt(new QCheckBox(QT("a_belichtung"), rahmen), "var_belichtung"), "a_belichtung");
    zeile2->addWidget(box_belichtung_);
    _serien_knopf_bauen(zeile2);
    _xmp_stil_bauen(zeile2);
    zeile2->addStretch(1);
    rahmen_layout->addLayout(zeile2);
    lbl_opencv_ = benannt(new QLabel(rahmen), "lbl_opencv");
    lbl_opencv_->setStyleSheet(QString("color: %1;").arg(FARBE_HINWEIS));
    rahmen_layout->addWidget(lbl_opencv_, 0, Qt::AlignLeft);
    layout->addWidget(rahmen);
    strenge_setzen(0.45);
    connect(regler_strenge_, &QSlider::valueChanged, this, [this](int schritt) {
        strenge_ = STRENGE_MIN + (STRENGE_MAX - STRENGE_MIN) * schritt / STRENGE_SCHRITTE;
        _strenge_anzeigen();
    });

    // Control row.
    auto* steuerung = new QHBoxLayout;
    btn_pruefen_ =
        beschriften(benannt(new QPushButton(QT("a_pruefen"), this), "btn_pruefen"), "a_pruefen");
    connect(btn_pruefen_, &QPushButton::clicked, this, &CullingTab::pruefung_starten);
    steuerung->addWidget(btn_pruefen_);
    btn_abbruch_ = beschriften(benannt(new QPushButton(QT("a_abbrechen"), this), "btn_abbruch"),
                               "a_abbrechen");
    btn_abbruch_->setEnabled(false);
    connect(btn_abbruch_, &QPushButton::clicked, this, &CullingTab::lauf_abbrechen);
    steuerung->addWidget(btn_abbruch_);
    fortschritt_ = benannt(new QProgressBar(this), "fortschritt");
    fortschritt_->setFixedWidth(320);
    fortschritt_->setRange(0, 1);
    fortschritt_->setValue(0);
    fortschritt_->setTextVisible(false);
    steuerung->addWidget(fortschritt_);
    lbl_fortschritt_ = benannt(new QLabel(this), "lbl_fortschritt");
    steuerung->addWidget(lbl_fortschritt_, 1);
    layout->addLayout(steuerung);
    _speicher_hinweis_bauen(layout);

    // Results and preview side by side.
    auto* teiler = benannt(new QSplitter(Qt::Horizontal, this), "teiler");
    modell_ = new ErgebnisModell(this);
    tree_bilder_ = benannt(new QTreeView(teiler), "tree_bilder");
    tree_bilder_->setModel(modell_);
    tree_bilder_->setRootIsDecorated(false);
    tree_bilder_->setItemsExpandable(false);
    tree_bilder_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_bilder_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_bilder_->setAllColumnsShowFocus(true);
    tree_bilder_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_bilder_->header()->setStretchLastSection(false);
    tree_bilder_->header()->setSectionsMovable(false);
    zeilenhoehe_setzen(tree_bilder_);
    const int breiten[ErgebnisModell::SPALTEN] = {44, 200, 70, 60, 60, 320};
    for (int spalte = 0; spalte < ErgebnisModell::SPALTEN; ++spalte)
        tree_bilder_->setColumnWidth(spalte, breiten[spalte]);
    _spalten_beschriften();
    connect(tree_bilder_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CullingTab::vorschau_zeigen);
    tree_bilder_->installEventFilter(this);
    tree_bilder_->viewport()->installEventFilter(this);

    auto* rechts = new QWidget(teiler);
    auto* rechts_layout = new QVBoxLayout(rechts);
    rechts_layout->setContentsMargins(0, 0, 0, 0);
    lbl_vorschau_ =
        beschriften(benannt(new QLabel(QT("a_vorschau"), rechts), "lbl_vorschau"), "a_vorschau");
    lbl_vorschau_->setAlignment(Qt::AlignCenter);
    lbl_vorschau_->setStyleSheet(
        QString("background: %1; color: %2;").arg(FARBE_VORSCHAU, FARBE_VORSCHAU_TEXT));
    // The pixmap must never push the pane wider; the box follows the pane instead.
    lbl_vorschau_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    rechts_layout->addWidget(lbl_vorschau_, 1);
    lbl_bilddetails_ = benannt(new QLabel(rechts), "lbl_bilddetails");
    lbl_bilddetails_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_bilddetails_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rechts_layout->addWidget(lbl_bilddetails_);
    teiler->addWidget(tree_bilder_);
    teiler->addWidget(rechts);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);
    teiler->setSizes({3 * 460 / 2, 460});
    layout->addWidget(teiler, 1);

    // Bottom row.
    auto* unten = new QHBoxLayout;
    auto* umschalten = beschriften(
        benannt(new QPushButton(QT("a_umschalten"), this), "btn_umschalten"), "a_umschalten");
    connect(umschalten, &QPushButton::clicked, this, &CullingTab::markierung_umschalten);
    unten->addWidget(umschalten);
    auto* raus =
        beschriften(benannt(new QPushButton(QT("a_markierte_raus"), this), "btn_aussortieren"),
                    "a_markierte_raus");
    connect(raus, &QPushButton::clicked, this, &CullingTab::aussortieren);
    unten->addWidget(raus);
    _xmp_knopf_bauen(unten);
    auto* zuruecknehmen =
        beschriften(benannt(new QPushButton(QT("a_zuruecknehmen"), this), "btn_zuruecknehmen"),
                    "a_zuruecknehmen");
    connect(zuruecknehmen, &QPushButton::clicked, this, &CullingTab::lauf_zuruecknehmen);
    unten->addWidget(zuruecknehmen);
    auto* vermerken = beschriften(
        benannt(new QPushButton(QT("a_vermerken"), this), "btn_vermerken"), "a_vermerken");
    connect(vermerken, &QPushButton::clicked, this, &CullingTab::ordner_vermerken);
    unten->addWidget(vermerken);
    unten->addStretch(1);
    lbl_ergebnis_ = benannt(new QLabel(this), "lbl_ergebnis");
    unten->addWidget(lbl_ergebnis_);
    layout->addLayout(unten);

    QTimer::singleShot(200, this, &CullingTab::_opencv_pruefen);
    beim_sprachwechsel(this, [this] { _sprache_anwenden(); });
}

CullingTab::~CullingTab() { abbruch_->store(true); }

void CullingTab::strenge_setzen(double wert) {
    strenge_ = wert;
    const double schritt = (wert - STRENGE_MIN) / (STRENGE_MAX - STRENGE_MIN) * STRENGE_SCHRITTE;
    {
        QSignalBlocker sperre(regler_strenge_);
        regler_strenge_->setValue(static_cast<int>(std::lround(schritt)));
    }
    _strenge_anzeigen();
}

void CullingTab::_strenge_anzeigen() {
    const double v = strenge_;
    const char* bedeutung = v < 0.3    ? "a_strenge_nachsichtig"
                            : v < 0.55 ? "a_strenge_ausgewogen"
                                       : "a_strenge_streng";
    lbl_strenge_->setText(QT("a_strenge_wert", {{"wert", v}, {"text", T(bedeutung)}}));
}

void CullingTab::_opencv_pruefen() {
    auto [aktiv, grund] = culling::erkennung_meldung();
    if (aktiv) {
        lbl_opencv_->setText(QT("a_opencv_aktiv"));
        lbl_opencv_->setStyleSheet(QString("color: %1;").arg(FARBE_AKTIV));
    } else {
        lbl_opencv_->setText(QT("a_opencv_aus", {{"grund", grund}}));
        lbl_opencv_->setStyleSheet(QString("color: %1;").arg(FARBE_HINWEIS));
    }
}

void CullingTab::ordner_waehlen() {
    auto gewaehlt = dienste_.ordner_waehlen(window(), QT("dlg_shooting_waehlen"));
    if (!gewaehlt) return;
    QString pfad = QDir::toNativeSeparators(*gewaehlt);
    while (pfad.size() > 1 && (pfad.endsWith('/') || pfad.endsWith('\\')) && !pfad.endsWith(":\\"))
        pfad.chop(1);
    feld_ordner_->setText(pfad);
}

std::optional<std::filesystem::path> CullingTab::_ordner_pruefen() {
    const QString text = feld_ordner_->text().trimmed();
    std::error_code fehler;
    std::filesystem::path ordner = texte::pfad_aus(u8(text));
    // An empty field would name the working folder; never act on a folder nobody chose.
    if (text.isEmpty() || !std::filesystem::is_directory(ordner, fehler)) {
        dienste_.warnung(window(), QT("a_ordner_titel"), QT("a_ordner_ungueltig"));
        return std::nullopt;
    }
    return ordner;
}

void CullingTab::_sprache_anwenden() {
    _spalten_beschriften();
    _strenge_anzeigen();
    _opencv_pruefen();
    _xmp_stil_beschriften();
    _speicher_hinweis_zeigen();
    // The caption came back with the new language; a shown image keeps its place over it.
    if (vorschau_bild_) {
        lbl_vorschau_->clear();
        lbl_vorschau_->setPixmap(QPixmap::fromImage(*vorschau_bild_));
    }
    if (!modell_->bewertungen().empty()) ergebnis_fuellen();
}

void CullingTab::_spalten_beschriften() {
    modell_->ueberschriften_setzen({QT("sp_marke"), QT("sp_datei"), QT("sp_schaerfe"),
                                    QT("sp_gesicht"), QT("sp_serie"), QT("sp_befund")});
}

bool CullingTab::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == tree_bilder_ && ereignis->type() == QEvent::KeyPress) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (taste->key() == Qt::Key_Space && taste->modifiers() == Qt::NoModifier) {
            markierung_umschalten();
            return true;
        }
    }
    if (objekt == tree_bilder_->viewport() && ereignis->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton) {
            markierung_umschalten();
            return true;
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

}  // namespace kadrona
