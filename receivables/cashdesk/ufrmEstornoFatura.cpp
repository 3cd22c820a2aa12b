/*
 * Shows the paid instalments of one sale or duplicata and reverses the ticked ones, given a
 * written reason. The form opens with a search, and Carrega fills the list from the target chosen
 * there. Each list item carries, in hidden data roles, the values that AtualizaTotal adds up and
 * btnConfirmaClick sends to EstornaParcelas, so neither has to parse the text on display. After a
 * reversal the same target is loaded again from the database.
 */
#include "ufrmEstornoFatura.h"
#include "Estorno.h"
#include "QuadroCarne.h"
#include "ValoresTela.h"
#include "ufrmLocalizaFaturas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/LabelClicavel.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

namespace {
// Column positions of lsvFaturas; they must keep the order of the header labels and of the texts
// given to each item in Carrega.
enum { ecRef, ecVenc, ecValor, ecPagamento, ecPago, ecForma, ecUsuario, ecLoja };
// These roles sit on column ecRef next to plain Qt::UserRole, which holds idFatura; hence the
// numbering from +1.
constexpr int ecLojaPaga = Qt::UserRole + 1;
constexpr int ecUsuarioBaixa = Qt::UserRole + 2;
constexpr int ecValorPago = Qt::UserRole + 3;
constexpr int ecDataPagamento = Qt::UserRole + 4;
constexpr int ecMaxMotivo = 350;
} // namespace

TfrmEstornoFatura::TfrmEstornoFatura(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmEstornoFatura"));
    setWindowTitle(QStringLiteral("Estorno de Fatura"));
    setTag(100000021);
    edtCodigo = NovaLeitura(this, "edtCodigo");
    edtTipo = NovaLeitura(this, "edtTipo");
    edtDataVenda = NovaLeitura(this, "edtDataVenda");
    edtNome = NovaLeitura(this, "edtNome");
    edtVendedor = NovaLeitura(this, "edtVendedor");
    edtLoja = NovaLeitura(this, "edtLoja");
    Label6 = new TLabelClicavel(QStringLiteral("Pesquisar faturas"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    lsvFaturas = new QTreeWidget(this);
    lsvFaturas->setObjectName(QStringLiteral("lsvFaturas"));
    lsvFaturas->setRootIsDecorated(false);
    lsvFaturas->setHeaderLabels({QStringLiteral("Referência"), QStringLiteral("Vencimento"),
                                 QStringLiteral("Vl. Fatura"), QStringLiteral("Pagamento"),
                                 QStringLiteral("Vl. Pago"), QStringLiteral("Forma de Pagamento"),
                                 QStringLiteral("Usuário Caixa"), QStringLiteral("Loja")});
    chkMarca = new QCheckBox(QStringLiteral("Marcar / Desmarcar tudo"), this);
    chkMarca->setObjectName(QStringLiteral("chkMarca"));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label2 = new QLabel(QStringLiteral("JUSTIFICARIVA:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    mmoMotivo = new QPlainTextEdit(this);
    mmoMotivo->setObjectName(QStringLiteral("mmoMotivo"));
    mmoMotivo->setMaximumHeight(70);
    btnConfirma = new QPushButton(QStringLiteral(" Confirmar"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setAutoDefault(false);

    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Código "), edtCodigo);
    Celula(g, 0, 1, QStringLiteral("Tipo"), edtTipo);
    Celula(g, 0, 2, QStringLiteral("Data da Venda"), edtDataVenda);
    Celula(g, 0, 3, QStringLiteral("Loja"), edtLoja);
    Celula(g, 1, 0, QStringLiteral("Cliente"), edtNome, 2);
    Celula(g, 1, 2, QStringLiteral("Vendedor"), edtVendedor, 2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(Label6);
    l->addWidget(new QLabel(QStringLiteral("FATURAS:"), this));
    l->addWidget(lsvFaturas, 1);
    l->addWidget(chkMarca);
    l->addWidget(Label5);
    l->addWidget(Label2);
    l->addWidget(mmoMotivo);
    l->addWidget(btnConfirma, 0, Qt::AlignRight);
    resize(900, 600);

    Liga(Label6, &TLabelClicavel::clicked, [this] { Label6Click(); });
    Liga(chkMarca, &QCheckBox::clicked, [this] { chkMarcaClick(); });
    // itemChanged reports any change to an item, not just its tick, so code that touches many
    // items blocks the list's signals and updates the total once at the end.
    connect(lsvFaturas, &QTreeWidget::itemChanged, this, [this] { AtualizaTotal(); });
    Liga(btnConfirma, &QPushButton::clicked, [this] { btnConfirmaClick(); });
    // The justification's column holds 350 characters.
    LimitaTexto(mmoMotivo, ecMaxMotivo);
    // Counts the trimmed text, as btnConfirmaClick does for its minimum of 20, so the number shown
    // is the one that is tested.
    connect(mmoMotivo, &QPlainTextEdit::textChanged, this, [this] {
        Label2->setText(QStringLiteral("JUSTIFICATIVA (%1 Caracteres)")
                                .arg(mmoMotivo->toPlainText().trimmed().size()));
    });
}

void TfrmEstornoFatura::FormShow() {
    TfrmSimples::FormShow();
    // Without a target the form has nothing to work on, so cancelling the first search closes it.
    if (!Localiza()) Fechar();
}

// Returns false when the search is cancelled; flVenda, idVendaDuplicata and the list are then left
// as they were.
bool TfrmEstornoFatura::Localiza() {
    TfrmLocalizaFaturas f;
    if (Local->ShowModal(f) != mrOk) return false;
    Carrega(f.flVenda, f.ChaveID);
    return true;
}

// The result is ignored on purpose of the flow here: cancelling a later search keeps the target
// already loaded.
void TfrmEstornoFatura::Label6Click() { Localiza(); }

// The paid instalments of the target in the user's stores, each with the
// user who really posted it and the store where it was paid.
void TfrmEstornoFatura::Carrega(bool venda, int id) {
    // Kept for btnConfirmaClick, which needs them for the reversal and for loading the same target
    // again.
    flVenda = venda;
    idVendaDuplicata = id;
    db::Query q(DM->ADOConnection1);
    const QString dono = venda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
    const QString chave = venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
    // The table, its columns and the type label are put into the text from fixed literals; the id
    // and the user go in as parameters. For a sale, %1 and %5 give "FROM tbgVenda X INNER JOIN
    // tbgFatura F ON F.idVenda = X.idVenda". The LEFT JOINs keep an instalment in the list even if
    // its method, customer, seller, user or store has no matching row.
    q.SQL.setText(
            QStringLiteral("SELECT X.%2 AS cd, X.%3 AS dt, F.idFatura, U.NomeEUsuario, "
                           "F.cdReferencia, F.vlFatura, F.dtVencimento, "
                           "F.dtPago, F.vlPago, FP.dsFormaPagamento, L.nmLoja, P.nmPessoa, "
                           "S.nmPessoa AS nmVendedor, "
                           "'%4' AS Tipo, F.idLojaBaixa, F.idUsuario "
                           "FROM %1 X INNER JOIN tbgFatura F ON F.%5 = X.%5 AND F.flExcluida = 0 "
                           "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                           "F.idFormaPagamentoBaixa "
                           "LEFT JOIN tbgPessoa P ON P.idPessoa = X.idPessoa "
                           "LEFT JOIN tbgPessoa S ON S.idPessoa = X.idVendedor "
                           "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
                           "LEFT JOIN tbgLoja L ON L.idLoja = F.idLojaBaixa "
                           "WHERE X.%5 = :id AND F.dtPago IS NOT NULL "
                           "AND X.idLoja IN (SELECT UL.idLoja FROM segUsuarioLoja UL WHERE "
                           "UL.idPessoa = :usuario) "
                           "ORDER BY F.dtVencimento, F.idFatura")
                    .arg(dono, venda ? QStringLiteral("cdVenda") : QStringLiteral("cdDuplicata"),
                         venda ? QStringLiteral("dtVenda") : QStringLiteral("dtRegistro"),
                         venda ? QStringLiteral("VENDA") : QStringLiteral("DUPLICATA"), chave));
    q.ParamByName(QStringLiteral("id")).Value = id;
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    Local->AbreConexao(q);
    // Stays in force to the end of the method. Otherwise building each item would fire itemChanged
    // and add up the total over and over; AtualizaTotal is called once below instead.
    const QSignalBlocker b(lsvFaturas);
    lsvFaturas->clear();
    for (QLineEdit* e : {edtCodigo, edtTipo, edtDataVenda, edtNome, edtVendedor, edtLoja})
        e->clear();
    const auto f = [&q](const char* c) { return q.FieldByName(QLatin1String(c)); };
    // The heading comes from the first row. A target without paid instalments, or in a store the
    // user has no access to, gives no rows and leaves these fields blank. nmLoja is the store
    // where that first instalment was paid.
    if (!q.IsEmpty()) {
        q.First();
        edtCodigo->setText(f("cd").AsString());
        edtTipo->setText(f("Tipo").AsString());
        edtDataVenda->setText(f("dt").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        edtNome->setText(f("nmPessoa").AsString().trimmed());
        edtVendedor->setText(f("nmVendedor").AsString().trimmed());
        edtLoja->setText(f("nmLoja").AsString().trimmed());
    }
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvFaturas,
                {f("cdReferencia").AsString().trimmed(),
                 f("dtVencimento").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                 Moeda(f("vlFatura").AsCurrency()),
                 f("dtPago").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                 Moeda(f("vlPago").AsCurrency()), f("dsFormaPagamento").AsString().trimmed(),
                 f("NomeEUsuario").AsString().trimmed(), f("nmLoja").AsString().trimmed()});
        it->setData(ecRef, Qt::UserRole, f("idFatura").AsInteger());
        it->setData(ecRef, ecLojaPaga, f("idLojaBaixa").AsInteger());
        it->setData(ecRef, ecUsuarioBaixa, f("idUsuario").AsInteger());
        // Stored as plain text with two decimals, from which AtualizaTotal rebuilds the exact
        // Currency instead of reading the formatted column.
        it->setData(ecRef, ecValorPago, f("vlPago").AsCurrency().toPlainString(2));
        // The time of day is dropped; LinhaEstorno receives the date alone.
        it->setData(ecRef, ecDataPagamento, f("dtPago").AsDateTime().date());
        // A tree item shows a check box only once a check state has been set, so this line also
        // creates the box.
        it->setCheckState(ecRef, Qt::Unchecked);
    }
    // setChecked does not emit clicked, so chkMarcaClick does not run from here.
    chkMarca->setChecked(false);
    AtualizaTotal();
}

void TfrmEstornoFatura::chkMarcaClick() {
    {
        // Blocked so that ticking many lines leads to one recalculation, after the loop.
        const QSignalBlocker b(lsvFaturas);
        for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
            lsvFaturas->topLevelItem(i)->setCheckState(
                    ecRef, chkMarca->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    AtualizaTotal();
}

void TfrmEstornoFatura::AtualizaTotal() {
    vlTotal = Currency();
    // Kept apart from the sum, so that a ticked line with a paid value of zero still shows the
    // total.
    bool algum = false;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(ecRef) != Qt::Checked) continue;
        algum = true;
        // Lines of 50.00 and 30.00 ticked give 80.00. The sum is for display; btnConfirmaClick
        // builds its own list from the ticks and does not use it.
        vlTotal += Currency::fromVariant(it->data(ecRef, ecValorPago));
    }
    Label5->setText(algum ? QStringLiteral("VALOR A ESTORNAR: ") + Moeda(vlTotal) : QString());
}

void TfrmEstornoFatura::btnConfirmaClick() {
    QList<LinhaEstorno> linhas;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(ecRef) == Qt::Checked)
            linhas << LinhaEstorno{it->data(ecRef, Qt::UserRole).toLongLong(),
                                   it->data(ecRef, ecUsuarioBaixa).toLongLong(),
                                   it->data(ecRef, ecLojaPaga).toLongLong(),
                                   it->data(ecRef, ecDataPagamento).toDate()};
    }
    if (linhas.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos uma fatura!"));
        lsvFaturas->setFocus();
        return;
    }
    // The conditions are tested from left to right: a duplicata skips the coupon look-up, and the
    // user's right is asked for only when the sale has a coupon.
    if (flVenda && VendaComCupom(*DM->ADOConnection1, idVendaDuplicata) &&
        !Local->PossuiOperacao(OpEstornoComCupom)) {
        Local->MSG_OK(
                QStringLiteral("Impossível estornar!\n\nO cupom para esta venda já foi emitido."),
                true);
        return;
    }
    const QString motivo = mmoMotivo->toPlainText().trimmed();
    if (motivo.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o Motivo do estorno!"));
        mmoMotivo->setFocus();
        return;
    }
    // Measured after trimming, so padding with blanks at either end does not help; exactly 20
    // characters are enough.
    if (motivo.size() < 20) {
        Local->MSG_OK(QStringLiteral("A justificativa deve possuir no mínimo 20 caracteres!"));
        mmoMotivo->setFocus();
        return;
    }
    try {
        EstornaParcelas(*DM->ADOConnection1, flVenda, idVendaDuplicata, motivo, Local->idUsuario,
                        Local->nmLogin, linhas);
    } catch (const std::exception& e) {
        // The form is left untouched after an error, so the ticks and the reason are still there
        // for another try.
        Local->MSG_OK(QStringLiteral("Erro ao estornar!\n\n") + QString::fromUtf8(e.what()), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Estornar realizado com sucesso!"));
    // Reads the list again with its filter on dtPago, so instalments that are open again drop out
    // of it.
    Carrega(flVenda, idVendaDuplicata);
    mmoMotivo->clear();
}
