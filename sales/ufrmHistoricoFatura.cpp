#include "ufrmHistoricoFatura.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Currency.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Money as "%m" shows it; empty when the column is null (an instalment never paid).
QString dinheiroFatura(const db::Field& f) {
    return f.IsNull()
                   ? QString()
                   : QStringLiteral("R$ ") + regional::formatGrouped(f.AsCurrency().toDouble(), 2);
}

QString dataFatura(const db::Field& f, const QString& formato) {
    return f.IsNull() ? QString() : f.AsDateTime().toString(formato);
}

} // namespace

TfrmHistoricoFatura::TfrmHistoricoFatura(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmHistoricoFatura"));
    setWindowTitle(QStringLiteral("Histórico de Fatura"));
    qryHistorico = new db::Query(DM->ADOConnection1, this);
    auto* lay = new QVBoxLayout(this);
    lblTitulo = NovoTitulo(this, QStringLiteral("HISTÓRICO DA FATURA"));
    lay->addWidget(lblTitulo);
    lsvHistorico = NovaLista(
            this, "lsvHistorico",
            {QStringLiteral("dt. Segurança"), QStringLiteral("Usuário Seg."),
             QStringLiteral("Referência"), QStringLiteral("Op."), QStringLiteral("Tipo"),
             QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Desconto"),
             QStringLiteral("Pagamento"), QStringLiteral("Pago (R$)"),
             QStringLiteral("Usuário Baixa"), QStringLiteral("Loja Baixa"),
             QStringLiteral("Unidade Baixa"), QStringLiteral("Tipo Pagamento Baixa")});
    lay->addWidget(lsvHistorico, 1);
    resize(1100, 400);
}

void TfrmHistoricoFatura::FormShow() {
    TfrmSimples::FormShow();
    MontaHistorico();
}

void TfrmHistoricoFatura::MontaHistorico() {
    lsvHistorico->clear();
    qryHistorico->Close();
    qryHistorico->Parameters.Clear();
    qryHistorico->SQL.setText(QStringLiteral(
            "SELECT B.*, U.nmUsuario AS UsuarioBaixa, L.nmLoja, N.nmUnidade, T.dsFormaPagamento "
            "FROM segFaturaBAK B "
            "LEFT JOIN vwUsuario U ON U.idUsuario = B.idPessoaBaixa "
            "LEFT JOIN tbgLoja L ON L.idLoja = B.idLojaBaixa "
            "LEFT JOIN tbgUnidade N ON N.idUnidade = B.idUnidadeBaixa "
            "LEFT JOIN finFormaPagamento T ON T.idFormaPagamento = B.idFormaPagamentoBaixa "
            "WHERE B.idFatura = :f ORDER BY B.dtSeguranca, B.idFaturaBak"));
    qryHistorico->ParamByName(QStringLiteral("f")).Value = idFatura;
    Local->AbreConexao(*qryHistorico);
    auto campo = [this](const char* nome) {
        return qryHistorico->FieldByName(QLatin1String(nome));
    };
    auto texto = [&campo](const char* nome) { return campo(nome).AsString().trimmed(); };
    for (qryHistorico->First(); !qryHistorico->Eof(); qryHistorico->Next()) {
        auto* item = new QTreeWidgetItem(lsvHistorico);
        item->setData(0, Qt::UserRole, campo("idFaturaBak").AsInteger());
        const QStringList colunas{
                dataFatura(campo("dtSeguranca"), QStringLiteral("dd/MM/yyyy HH:mm")),
                texto("nmUsuario"),
                texto("cdReferencia"),
                texto("cdOperacao"),
                texto("dsTipoFatura"),
                dataFatura(campo("dtVencimento"), QStringLiteral("dd/MM/yyyy")),
                dinheiroFatura(campo("vlFatura")),
                dinheiroFatura(campo("vlDesconto")),
                dataFatura(campo("dtPago"), QStringLiteral("dd/MM/yyyy")),
                dinheiroFatura(campo("vlPago")),
                texto("UsuarioBaixa"),
                texto("nmLoja"),
                texto("nmUnidade"),
                texto("dsFormaPagamento")};
        for (int c = 0; c < colunas.size(); ++c) item->setText(c, colunas[c]);
        for (int c : {6, 7, 9}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}
