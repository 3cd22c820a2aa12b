/*
 * Lists issued coupons that still lack a fiscal answer for some payment, and sends those answers
 * again on request. MontaLista runs the query each time the form is shown and keeps each sale's id
 * in its row. btnReenviarClick walks those rows, has one wait form send each sale, then rebuilds
 * the list and reports the outcome. The rows are thus both the display and the work queue.
 */
#include "ufrmMonitoramentoCuponsPendentes.h"
#include "ufrmAguardando.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmMonitoramentoCuponsPendentes::TfrmMonitoramentoCuponsPendentes(QWidget* parent)
    : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmMonitoramentoCuponsPendentes"));
    setWindowTitle(QStringLiteral("Monitor de CFe"));
    CriaAguardando = [] { return std::make_unique<TfrmAguardando>(); };

    auto* titulo = NovoTitulo(this, QStringLiteral("MONITORAMENTO DE CUPONS FISCAIS PENDENTES"));
    btnReenviar = new QToolButton(this);
    btnReenviar->setObjectName(QStringLiteral("btnReenviar"));
    btnReenviar->setText(QStringLiteral("REENVIAR"));
    auto* barra = new QToolBar(this);
    barra->addWidget(btnReenviar);
    // The headings must stay in the order of the column numbers 0 to 6 that MontaLista writes to.
    lsvCupons = NovaLista(this, "lsvCupons",
                          {QStringLiteral("Venda"), QStringLiteral("Código CFe"),
                           QStringLiteral("Chave"), QStringLiteral("Emitente"),
                           QStringLiteral("Destinatário"), QStringLiteral("Data"),
                           QStringLiteral("Usuário")});
    pbEnvio = new QProgressBar(this);
    pbEnvio->setObjectName(QStringLiteral("pbEnvio"));
    pbEnvio->setValue(0);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(titulo);
    lay->addWidget(barra);
    lay->addWidget(lsvCupons, 1);
    lay->addWidget(pbEnvio);
    resize(900, 450);

    Liga(btnReenviar, &QToolButton::clicked, [this] { btnReenviarClick(); });
}

TfrmMonitoramentoCuponsPendentes::~TfrmMonitoramentoCuponsPendentes() = default;

void TfrmMonitoramentoCuponsPendentes::FormShow() {
    TfrmSimples::FormShow();
    MontaLista();
}

// The coupon of each sale is the one issued (newest emitted, not cancelled):
// the same rule the fiscal answers are sent by, so what is listed is what
// "REENVIAR" sends.
void TfrmMonitoramentoCuponsPendentes::MontaLista() {
    lsvCupons->clear();
    db::Query q(DM->ADOConnection1);
    // The join to segUsuarioLoja limits the list to shops of the logged user, while the left joins
    // keep sales without a customer or seller. For coupons 5, 8 and 9 of one sale, with 9
    // cancelled, MAX gives 8 and only that one is listed; with none valid MAX is null and the sale
    // drops out. EXISTS tests for at least one unanswered payment, so a sale with two of them
    // still gives a single row.
    q.SQL.setText(QStringLiteral(
            "SELECT V.idVenda, V.cdVenda, V.dtVenda, C.cdCupomFiscal, C.chCupomFiscal, L.nmLoja, "
            "P.nmPessoa, U.NomeEUsuario "
            "FROM fisCupomFiscal C "
            "INNER JOIN tbgVenda V ON V.idVenda = C.idVenda "
            "INNER JOIN segUsuarioLoja UL ON UL.idLoja = V.idLoja AND UL.idPessoa = :u "
            "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
            "LEFT JOIN tbgPessoa P ON P.idPessoa = V.idPessoa "
            "LEFT JOIN vwUsuario U ON U.idUsuario = V.idVendedor "
            "WHERE C.idCupomFiscal = (SELECT MAX(X.idCupomFiscal) FROM fisCupomFiscal X "
            "                         WHERE X.idVenda = V.idVenda AND X.idStatusCupomFiscal = 1 "
            "AND X.flCancelado = 0) "
            "AND EXISTS (SELECT 1 FROM tbgVendaFormaPagamento FP "
            "            INNER JOIN fisEnvioPagamento E ON E.idVendaFormaPagamento = "
            "FP.idVendaFormaPagamento "
            "            WHERE FP.idVenda = V.idVenda AND NOT EXISTS (SELECT 1 FROM "
            "fisRespostaFiscal RF "
            "              WHERE RF.idEnvioPagamento = E.idEnvioPagamento AND RF.idCupomFiscal = "
            "C.idCupomFiscal)) "
            "ORDER BY L.nmLoja, V.cdVenda DESC, C.cdCupomFiscal"));
    q.ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
    Local->AbreConexao(q);
    for (; !q.Eof(); q.Next()) {
        auto* item = new QTreeWidgetItem(lsvCupons);
        const auto texto = [&q](const char* c) {
            return q.FieldByName(QLatin1String(c)).AsString().trimmed();
        };
        item->setText(0, texto("cdVenda"));
        item->setText(1, texto("cdCupomFiscal"));
        item->setText(2, texto("chCupomFiscal"));
        item->setText(3, texto("nmLoja"));
        item->setText(4, texto("nmPessoa"));
        item->setText(5, q.FieldByName(QStringLiteral("dtVenda"))
                                 .AsDateTime()
                                 .toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        item->setText(6, texto("NomeEUsuario"));
        // The hidden value is idVenda, which the sending needs; the visible first column shows
        // cdVenda, a different field.
        item->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idVenda")).AsInteger());
    }
}

void TfrmMonitoramentoCuponsPendentes::btnReenviarClick() {
    // Keeps a second click from starting another run over the same rows.
    btnReenviar->setEnabled(false);
    pbEnvio->setMaximum(lsvCupons->topLevelItemCount());
    pbEnvio->setValue(0);
    // A single wait form serves the whole batch instead of one per sale.
    std::unique_ptr<TfrmAguardando> aguardando = CriaAguardando();
    int falhas = 0;
    // The loop goes by row position, so the list must not be rebuilt until it ends; otherwise
    // sales could be skipped or sent twice.
    for (int i = 0; i < lsvCupons->topLevelItemCount(); ++i) {
        const int venda = lsvCupons->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        // One sale's failure (the agent away, a refusal) leaves that sale
        // pending and the others are still sent.
        bool enviado = false;
        try {
            enviado = aguardando->EnviarRespostaFiscal(venda);
        } catch (const std::exception&) {
            enviado = false;
        }
        // A false result and an exception count alike, and the individual error text is not shown;
        // the user gets only the summary at the end.
        if (!enviado) ++falhas;
        // The bar counts attempts, not successes: after the second of five sales it stands at 2
        // even if both failed.
        pbEnvio->setValue(i + 1);
    }
    aguardando.reset();
    // Reading the database again, instead of removing rows by hand, shows what is really still
    // pending. The closing message goes by the failures counted in this run, not by the rows left.
    MontaLista();
    if (falhas == 0)
        Local->MSG_OK(QStringLiteral("Envio realizado com sucesso!"));
    else
        Local->MSG_OK(QStringLiteral(
                "Alguns cupons não puderam ser enviados e continuam pendentes, tente novamente!"));
    btnReenviar->setEnabled(true);
    pbEnvio->setValue(0);
}
