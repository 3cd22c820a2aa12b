#include "ufrmLocaliza.h"
#include "DM.h"
#include "Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmLocaliza::TfrmLocaliza(QWidget* parent) : TfrmSimples(parent) {
    setWindowTitle(QStringLiteral("Localizar "));
    QRY = new db::Query(DM->ADOConnection1, this);
    QRY->setObjectName(QStringLiteral("QRY"));

    auto* raiz = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Pesquisar Por:"), this));
    cmbLocalizaPor = new QComboBox(this);
    cmbLocalizaPor->setObjectName(QStringLiteral("cmbLocalizaPor"));
    filtro->addWidget(cmbLocalizaPor);
    filtro->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
    edtBuscarPor = new QLineEdit(this);
    edtBuscarPor->setObjectName(QStringLiteral("edtBuscarPor"));
    edtBuscarPor->setProperty("EnterAsTab", false);
    filtro->addWidget(edtBuscarPor, 1);
    btnBuscar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    filtro->addWidget(btnBuscar);
    raiz->addLayout(filtro);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Resultados"));
    auto* pagina = new QVBoxLayout(TabSheet1);
    dbg = new DBGrid(TabSheet1);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setQuery(QRY);
    pagina->addWidget(dbg);
    raiz->addWidget(PageControl1, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSelecionar->setAutoDefault(false);
    rodape->addWidget(btnSelecionar);
    raiz->addLayout(rodape);

    Liga(btnBuscar, &QPushButton::clicked, [this] { btnBuscarClick(); });
    Liga(edtBuscarPor, &QLineEdit::returnPressed, [this] {
        // Nothing typed: Enter takes the highlighted row.
        if (edtBuscarPor->text().trimmed().isEmpty() && QRY->Active() && !QRY->IsEmpty())
            return btnSelecionarClick();
        btnBuscarClick();
    });
    connect(cmbLocalizaPor, &QComboBox::activated, this, [this] { edtBuscarPor->clear(); });
    Liga(btnSelecionar, &QPushButton::clicked, [this] { btnSelecionarClick(); });
    Liga(dbg, &DBGrid::rowActivated, [this] { btnSelecionarClick(); });
}

QStringList TfrmLocaliza::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbLocalizaPor->count(); ++i) t << cmbLocalizaPor->itemText(i);
    return t;
}

// As the registration forms: literal unless an option is declared a pattern.
bool TfrmLocaliza::BuscaComoTexto(int opcao) const {
    return Localiza.Count() != cmbLocalizaPor->count() || Localiza.ComoTexto(opcao);
}

void TfrmLocaliza::Busca(int opcao, const QString& texto) {
    cmbLocalizaPor->setCurrentIndex(opcao);
    edtBuscarPor->setText(texto);
    btnBuscarClick();
}

int TfrmLocaliza::Encontrados() const { return QRY->Active() ? QRY->RecordCount() : 0; }

void TfrmLocaliza::MontaQry() {}
void TfrmLocaliza::SetVisible() {}
void TfrmLocaliza::SetFields() {}

QString TfrmLocaliza::CondicaoLocaliza() {
    return Localiza.Condicao(cmbLocalizaPor->currentIndex(), edtBuscarPor->text().trimmed(), *QRY);
}

void TfrmLocaliza::FormShow() {
    TfrmSimples::FormShow();
    if (cmbLocalizaPor->count() == 0) Localiza.PreencheCombo(cmbLocalizaPor);
    cmbLocalizaPor->setCurrentIndex(cmbLocalizaPor->count() > 0 ? 0 : -1);
    edtBuscarPor->setFocus();
    QRY->Close();
    MontaQry();
    Local->AbreConexao(*QRY);
    SetVisible();
}

void TfrmLocaliza::btnBuscarClick() {
    if (edtBuscarPor->text().trimmed().isEmpty()) {
        edtBuscarPor->setFocus();
        return;
    }
    QRY->Close();
    MontaQry();
    Local->AbreConexao(*QRY);
    if (QRY->IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum resultado encotrado!"));
        edtBuscarPor->setFocus();
    }
}

void TfrmLocaliza::btnSelecionarClick() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    SetFields();
    setModalResult(mrOk);
}
