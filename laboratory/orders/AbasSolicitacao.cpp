#include "AbasSolicitacao.h"
#include "Solicitacao.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QWidget* pagina(QWidget* pai, const char* nome, const QString& titulo, QTreeWidget* lista) {
    auto* w = new QWidget(pai);
    w->setObjectName(QLatin1String(nome));
    auto* lay = new QVBoxLayout(w);
    auto* rotulo = new QLabel(titulo, w);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    lay->addWidget(rotulo);
    lay->addWidget(lista, 1);
    return w;
}

QString dinheiro(const Currency& c) { return regional::formatFixed(c.toDouble(), 2); }

void abre(db::Query& q, const QString& sql, const QString& parametro, qint64 valor) {
    q.SQL.setText(sql);
    q.ParamByName(parametro).Value = valor;
    Local->AbreConexao(q);
}
} // namespace

TAbasSolicitacao::TAbasSolicitacao(QWidget* pai) : QObject(pai) {
    lsvProdutos = NovaLista(pai, "lsvProdutos",
                            {u"Grupo"_s, u"Produto"_s, u"Referência"_s, u"Vl. Tabelado"_s,
                             u"Vl. Custo"_s, u"Vl. Venda"_s, u"Desconto"_s, u"Qtd."_s,
                             u"Markup Tab."_s, u"Markup Ven."_s});
    tbsProdutos = pagina(pai, "tbsProdutos", u"PRODUTOS DA SOLICITAÇÃO"_s, lsvProdutos);
    Panel2 = new QWidget(tbsProdutos);
    Panel2->setObjectName(u"Panel2"_s);
    auto* p2 = new QVBoxLayout(Panel2);
    auto* titulo = new QLabel(u"ALTERAÇÂO DOS PRODUTOS"_s, Panel2);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    btnAlterarProdutos = NovoBotaoAcao(Panel2, "btnAlterarProdutos", u"Alterar Produtos"_s);
    p2->addWidget(titulo);
    p2->addWidget(btnAlterarProdutos, 0, Qt::AlignLeft);
    static_cast<QVBoxLayout*>(tbsProdutos->layout())->addWidget(Panel2);

    lsvFormaPagamento = NovaLista(
            pai, "lsvFormaPagamento",
            {u"Forma Pagamento"_s, u"Qt. Parcela"_s, u"vl. Parcela"_s, u"1º Vencimento"_s});
    tbsPagamento = pagina(pai, "tbsPagamento", u"PAGAMENTOS DA SOLICITAÇÃO"_s, lsvFormaPagamento);
    lsvHistorico =
            NovaLista(pai, "lsvHistorico",
                      {u"Data Tramite"_s, u"Evento"_s, u"Atividade Origem"_s,
                       u"Atividade Destino"_s, u"Filial"_s, u"Observações"_s, u"Funcionário"_s});
    tbsHistorico =
            pagina(pai, "tbsHistorico", u"HISTÓRICO DE EVENTOS DA SOLICITAÇÃO"_s, lsvHistorico);
}

void TAbasSolicitacao::MontaProdutos(qint64 idArmacao, qint64 idLente) {
    lsvProdutos->clear();
    for (qint64 id : {idArmacao, idLente}) {
        if (id <= 0) continue;
        db::Query q(DM->ADOConnection1);
        abre(q,
             u"SELECT P.nmGrupo, P.cdProduto, P.dsProduto, P.cdReferencia, P.vlVenda AS vlTabela, "
             u"P.vlCusto, "
             "VP.vlVenda, VP.vlDesconto, VP.qtProduto "
             "FROM tbgVendaProduto VP JOIN vwProduto P ON P.idProdutoLoja = VP.idProdutoLoja "
             "WHERE VP.idVendaProduto = :id"_s,
             u"id"_s, id);
        if (q.IsEmpty()) continue;
        auto campo = [&q](const QString& nome) { return q.FieldByName(nome); };
        const int qt = campo(u"qtProduto"_s).AsInteger();
        const int64_t n = qt;
        const Currency tabela = campo(u"vlTabela"_s).AsCurrency();
        const Currency venda = campo(u"vlVenda"_s).AsCurrency();
        const Currency desconto = campo(u"vlDesconto"_s).AsCurrency();
        const std::optional<Currency> custo =
                campo(u"vlCusto"_s).IsNull()
                        ? std::nullopt
                        : std::optional<Currency>(campo(u"vlCusto"_s).AsCurrency() * n);
        const Currency custoUnitario = campo(u"vlCusto"_s).AsCurrency();
        auto* item = new QTreeWidgetItem(lsvProdutos);
        item->setText(0, campo(u"nmGrupo"_s).AsString().trimmed());
        item->setText(1, campo(u"cdProduto"_s).AsString().trimmed() + u" - "_s +
                                 campo(u"dsProduto"_s).AsString().trimmed());
        item->setText(2, campo(u"cdReferencia"_s).AsString().trimmed());
        item->setText(3, dinheiro(tabela));
        item->setText(4, dinheiro(custoUnitario));
        item->setText(5, dinheiro(venda));
        item->setText(6, dinheiro(desconto));
        item->setText(7, QString::number(qt));
        item->setText(8, lab::TextoMarkup(lab::Markup(tabela * n, custo)));
        item->setText(9, lab::TextoMarkup(lab::Markup(venda * n - desconto, custo)));
    }
}

void TAbasSolicitacao::MontaPagamentos(qint64 idVenda) {
    lsvFormaPagamento->clear();
    db::Query q(DM->ADOConnection1);
    abre(q,
         u"SELECT F.dsFormaPagamento, FP.qtParcela, FP.vlParcela, FP.dtVencimento "
         "FROM tbgVendaFormaPagamento FP JOIN finFormaPagamento F ON F.idFormaPagamento = "
         "FP.idFormaPagamento "
         "WHERE FP.idVenda = :v ORDER BY FP.dtVencimento, FP.idVendaFormaPagamento"_s,
         u"v"_s, idVenda);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QTreeWidgetItem(lsvFormaPagamento);
        item->setText(0, q.FieldByName(u"dsFormaPagamento"_s).AsString().trimmed());
        item->setText(1, QString::number(q.FieldByName(u"qtParcela"_s).AsInteger()));
        item->setText(2, dinheiro(q.FieldByName(u"vlParcela"_s).AsCurrency()));
        const auto venc = q.FieldByName(u"dtVencimento"_s);
        item->setText(3, venc.IsNull() ? QString() : venc.AsDate().toString(u"dd/MM/yyyy"_s));
    }
}

void TAbasSolicitacao::MontaHistorico(qint64 idOS) {
    lsvHistorico->clear();
    db::Query q(DM->ADOConnection1);
    abre(q,
         u"SELECT E.dtEvento, T.nmEvento, WO.nmCentroAtividade AS dsOrigem, WD.nmCentroAtividade "
         u"AS dsDestino, L.nmLoja, "
         "COALESCE(NULLIF(TRIM(E.dsEvento), ''), T.dsEvento) AS dsEvento, U.NomeEUsuario, "
         "T.flRejeicao "
         "FROM labEventoOS E "
         "JOIN labTipoEventoOS T ON T.idTipoEventoOS = E.idTipoEventoOS "
         "LEFT JOIN vwAtividadeCentro WO ON WO.idWorkflowAtividade = E.idWorkFlowAtividadeO "
         "LEFT JOIN vwAtividadeCentro WD ON WD.idWorkflowAtividade = E.idWorkFlowAtividadeD "
         "LEFT JOIN tbgLoja L ON L.idLoja = E.idLoja "
         "LEFT JOIN vwUsuario U ON U.idUsuario = E.idUsuario "
         "WHERE E.idOS = :os ORDER BY E.idEventoOS"_s,
         u"os"_s, idOS);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QTreeWidgetItem(lsvHistorico);
        item->setText(0, regional::formatDateTime(q.FieldByName(u"dtEvento"_s).AsDateTime()));
        item->setText(1, q.FieldByName(u"nmEvento"_s).AsString().trimmed());
        const auto origem = q.FieldByName(u"dsOrigem"_s);
        item->setText(2, origem.IsNull() ? u"N/C"_s : origem.AsString().trimmed());
        item->setText(3, q.FieldByName(u"dsDestino"_s).AsString().trimmed());
        item->setText(4, q.FieldByName(u"nmLoja"_s).AsString().trimmed());
        item->setText(5, q.FieldByName(u"dsEvento"_s).AsString().trimmed());
        item->setText(6, q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed());
        const QColor cor = q.FieldByName(u"flRejeicao"_s).AsInteger() == 1 ? QColor(Qt::red)
                                                                           : QColor(Qt::black);
        for (int c = 0; c < lsvHistorico->columnCount(); ++c) item->setForeground(c, cor);
    }
}
