/*
 * Loads one sale by its code, lists its payment lines and overwrites the registration date or the
 * first due date of the checked ones. MontaPagamentos fills the list and stores each line's id in
 * its row; both buttons go through Altera, which reads those ids back, asks for confirmation,
 * hands the batch to AlteraPagamentos and loads the sale again. The rows are the link between
 * loading and writing, so a change follows what is listed and checked, not what the code field
 * holds at that moment.
 */
#include "ufrmAlterarFormaPagamento.h"
#include "Correcoes.h"
#include "ValoresTela.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Query.h"
#include "receivables/ledger/BuscaVendaDuplicata.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

TfrmAlterarFormaPagamento::TfrmAlterarFormaPagamento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlterarFormaPagamento"));
    setWindowTitle(QStringLiteral("Alterar Pagamentos"));
    setTag(OpAlterarFormaPagamento);
    edtCodigo = NovoEdit(this, "edtCodigo", QStringLiteral("Venda"), 10);
    edtCodigo->setProperty("EnterAsTab", false);
    edtTipo = NovoEditLeitura(this, "edtTipo", QStringLiteral("Tipo Pessoa"), 16);
    edtDataVenda = NovoEditLeitura(this, "edtDataVenda", QStringLiteral("Data da Venda"), 16);
    edtNome = NovoEditLeitura(this, "edtNome", QStringLiteral("Cliente"));
    lsvFaturas = NovaLista(this, "lsvFaturas",
                           {QStringLiteral("Forma Pagamento"), QStringLiteral("Valor"),
                            QStringLiteral("1º Vencimento"), QStringLiteral("Data Registro"),
                            QStringLiteral("Faturado")});
    chkMarca = NovaCaixa(this, "chkMarca", QStringLiteral("&Marcar / Desmarcar todos"));
    medtNovoRegistro = NovoEditMascara(this, "medtNovoRegistro", QStringLiteral("Data de Registro"),
                                       QStringLiteral("!99/99/9999;1;_"));
    medtNovoVencimento =
            NovoEditMascara(this, "medtNovoVencimento", QStringLiteral("1º Vencimento"),
                            QStringLiteral("!99/99/9999;1;_"));
    btnAlteraRegistro = new QPushButton(QStringLiteral("Alterar Registro"), this);
    btnAlteraRegistro->setObjectName(QStringLiteral("btnAlteraRegistro"));
    btnAlteraVencimento = new QPushButton(QStringLiteral("Alterar Venc."), this);
    btnAlteraVencimento->setObjectName(QStringLiteral("btnAlteraVencimento"));
    auto* g = new QGridLayout(this);
    Celula(g, 0, 0, QStringLiteral("Venda:"), edtCodigo);
    Celula(g, 0, 1, QStringLiteral("Tipo Pessoa:"), edtTipo);
    Celula(g, 0, 2, QStringLiteral("Data da Venda:"), edtDataVenda);
    Celula(g, 1, 0, QStringLiteral("Cliente:"), edtNome, 3);
    Celula(g, 2, 0, QStringLiteral("Faturas:"), lsvFaturas, 3);
    g->addWidget(chkMarca, 6, 0);
    Celula(g, 4, 0, QStringLiteral("Data de Registro:"), medtNovoRegistro);
    g->addWidget(btnAlteraRegistro, 9, 1);
    Celula(g, 5, 0, QStringLiteral("1º Vencimento:"), medtNovoVencimento);
    g->addWidget(btnAlteraVencimento, 11, 1);
    resize(720, 520);
    Liga(edtCodigo, &QLineEdit::returnPressed, [this] { MontaPagamentos(); });
    Liga(chkMarca, &QCheckBox::clicked, [this] { chkMarcaClick(); });
    Liga(btnAlteraRegistro, &QPushButton::clicked, [this] { btnAlteraRegistroClick(); });
    Liga(btnAlteraVencimento, &QPushButton::clicked, [this] { btnAlteraVencimentoClick(); });
}

// Rebuilds the header fields and the list from one query that returns a row per payment line.
// Altera uses it as its refresh step too, so all check marks are gone after a change.
void TfrmAlterarFormaPagamento::MontaPagamentos() {
    // Emptied before the search, so a failed one leaves no rows of the previous sale for Altera to
    // pick up.
    lsvFaturas->clear();
    const QString codigo = edtCodigo->text().trimmed();
    db::Query q(DM->ADOConnection1);
    // A code that is not numeric never reaches the database: the query stays closed and falls into
    // the not-found branch through Active().
    if (CodigoNumerico(codigo)) {
        // Because of the inner joins, a sale without payment lines returns nothing and is reported
        // as not found. The subquery counts the invoices of the whole sale, so qt is the same on
        // each of its rows.
        q.SQL.setText(QStringLiteral(
                "SELECT V.idVenda, V.cdVenda, V.dtVenda, P.nmPessoa, P.Tipo, "
                "VFP.idVendaFormaPagamento, VFP.dtVencimento, "
                "VFP.dtRegistro, VFP.vlParcela, VFP.qtParcela, FP.dsFormaPagamento, "
                "(SELECT COUNT(*) FROM vwFatura F WHERE F.idVenda = V.idVenda) AS qt FROM tbgVenda "
                "V "
                "INNER JOIN tbgVendaFormaPagamento VFP ON VFP.idVenda = V.idVenda "
                "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = VFP.idFormaPagamento "
                "INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa WHERE V.cdVenda = :cd ORDER BY "
                "VFP.idVendaFormaPagamento"));
        q.ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
        Local->AbreConexao(q);
    }
    if (!q.Active() || q.IsEmpty()) {
        for (QLineEdit* e : {edtTipo, edtDataVenda, edtNome}) e->clear();
        Local->MSG_OK(QStringLiteral("Nenhuma venda encontrada!"));
        edtCodigo->setFocus();
        return;
    }
    // Reads from whatever row the query stands on. The sale and person columns repeat on each row,
    // so the header can use the first one and the loop reuses the same lambda.
    const auto f = [&q](const char* c) { return q.FieldByName(QLatin1String(c)); };
    edtTipo->setText(f("Tipo").AsString() == QLatin1String("F")
                             ? QStringLiteral("Pessoa Física")
                             : QStringLiteral("Pessoa Jurídica"));
    edtDataVenda->setText(f("dtVenda").AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtNome->setText(f("nmPessoa").AsString().trimmed());
    // Valor is the line's total, not one instalment: vlParcela 50,00 with qtParcela 3 shows
    // 150,00. Faturado becomes Sim as soon as the sale has one row in vwFatura.
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvFaturas,
                {f("dsFormaPagamento").AsString().trimmed(),
                 Moeda(f("vlParcela").AsCurrency() *
                       static_cast<int64_t>(f("qtParcela").AsInteger())),
                 f("dtVencimento").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                 f("dtRegistro").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                 f("qt").AsInteger() > 0 ? QStringLiteral("Sim") : QStringLiteral("Não")});
        // The id travels in the first column's user data, where Altera reads it back.
        it->setData(0, Qt::UserRole, f("idVendaFormaPagamento").AsInteger());
        it->setCheckState(0, Qt::Unchecked);
    }
    // setChecked does not emit clicked, so this does not run chkMarcaClick.
    chkMarca->setChecked(false);
}

void TfrmAlterarFormaPagamento::chkMarcaClick() {
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
        lsvFaturas->topLevelItem(i)->setCheckState(0, chkMarca->isChecked() ? Qt::Checked
                                                                            : Qt::Unchecked);
}

// Both dates are checked before anything is asked or written.
void TfrmAlterarFormaPagamento::Altera(bool registro, QLineEdit* medt, const QString& pergunta) {
    if (!Local->PossuiOperacao(OpAlterarFormaPagamento)) {
        Local->MSG_OK(QStringLiteral("Você não possui permissão para alterar pagamentos!"), true);
        return;
    }
    // QDate rejects a partly filled field as well as an impossible day such as 31/02/2024, so both
    // end in the same message.
    const QDate data = QDate::fromString(medt->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) {
        Local->MSG_OK(QStringLiteral("Verifique data informada!"));
        medt->setFocus();
        return;
    }
    QList<qint64> linhas;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
        if (lsvFaturas->topLevelItem(i)->checkState(0) == Qt::Checked)
            linhas << lsvFaturas->topLevelItem(i)->data(0, Qt::UserRole).toLongLong();
    if (linhas.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos uma forma de pagamento!"));
        return;
    }
    // Any answer but Yes leaves the typed date and the marks untouched.
    if (Local->MSG_SIM_NAO(pergunta) != mrYes) return;
    try {
        // The checked lines go in a single call with the same date; registro picks which of the
        // two dates is changed.
        AlteraPagamentos(*DM->ADOConnection1, registro, linhas, data, Local->idUsuario,
                         Local->nmLogin);
    } catch (const std::exception& e) {
        Local->MSG_OK(QString::fromUtf8(e.what()), true);
    }
    // Reached after a refusal too: the reload shows what the database holds, whichever way the
    // call ended.
    medt->clear();
    MontaPagamentos();
}

void TfrmAlterarFormaPagamento::btnAlteraRegistroClick() {
    Altera(true, medtNovoRegistro,
           QStringLiteral("Tem certeza que deseja modificar a data de registro?"));
}

void TfrmAlterarFormaPagamento::btnAlteraVencimentoClick() {
    Altera(false, medtNovoVencimento,
           QStringLiteral("Tem certeza que deseja modificar o vencimento das faturas ?"));
}
