// The coupon's document read from the sale: its header, its items with
// their approximate taxes, its payments.
#include "CFe.h"
#include "core/Local.h"
#include "core/Segredo.h"
#include "fiscal/ThreadPrincipal.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"

namespace manager {

namespace {

// One row of a result by column name (case-insensitive).
class LinhaLida {
public:
    // Keeps a reference to the result, not a copy, so the result must outlive this object. The row
    // number is not checked here; callers pass one below rowCount().
    LinhaLida(const db::ResultSet& r, int linha) : m_r(r), m_linha(linha) {}
    // Looks through the columns in order, so the first of two equal names wins. An unknown name
    // raises instead of giving a null, which makes a misspelt column show up at once rather than
    // as a blank field in the coupon.
    QVariant valor(const QString& coluna) const {
        for (int i = 0; i < m_r.columnCount(); ++i)
            if (m_r.columns[static_cast<size_t>(i)].name.compare(coluna, Qt::CaseInsensitive) == 0)
                return m_r.cell(m_linha, i);
        throw std::logic_error(("coluna inexistente: " + coluna).toStdString());
    }
    QString texto(const QString& coluna) const { return valor(coluna).toString().trimmed(); }
    Currency moeda(const QString& coluna) const { return Currency::fromVariant(valor(coluna)); }
    bool nulo(const QString& coluna) const { return valor(coluna).isNull(); }

private:
    const db::ResultSet& m_r;
    int m_linha;
};

// The header, item and payment queries all name their only parameter v, so this one helper serves
// the three.
db::Params venda(int idVenda) {
    db::Params p;
    p.ParamByName(QStringLiteral("v")).Value = idVenda;
    return p;
}

// The shop's fields come from the sale's shop whoever the customer is; the
// customer's and its address's only where they exist.
const QString SqlCabecalho = QStringLiteral(
        "SELECT TL.VersaoDados, (SELECT PR.cdCNPJ FROM vwPropriedades PR ORDER BY "
        "PR.idPropriedades LIMIT 1) AS cdCNPJSoftwareHouse, "
        "       L.SignAC, L.idLoja, L.cdCNPJ, L.cdIE, L.cdIM, V.flPessoaFisica, "
        "       PF.cdCPF, PJ.cdCNPJ AS cdCNPJCliente, P.nmPessoa, PJ.nmRazaoSocial, P.idPessoa, "
        "       E.nmLogradouro, P.nnEndereco, P.dsComplemento, E.nmBairro, E.nmCidade, E.sgEstado, "
        "E.idLogradouro "
        "FROM tbgVenda V "
        "INNER JOIN vwLoja L ON L.idLoja = V.idLoja "
        "INNER JOIN tbgLoja TL ON TL.idLoja = V.idLoja "
        "LEFT JOIN tbgPessoa P ON P.idPessoa = V.idPessoa "
        "LEFT JOIN tbgPessoaFisica PF ON PF.idPessoa = P.idPessoa "
        "LEFT JOIN tbgPessoaJuridica PJ ON PJ.idPessoa = P.idPessoa "
        "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
        "WHERE V.idVenda = :v");

// The items, every one of them: a shop without an IBPT token still sells; its
// estimate comes from the IBPT table for the product's NCM in the shop's state.
const QString SqlItens = QStringLiteral(
        "SELECT VP.idVendaProduto, P.cdProduto, P.cdReferencia, P.dsProduto, P.NCM, P.sgUnidade, "
        "VP.qtProduto, VP.vlVenda, "
        "       VP.vlDesconto, O.cdOrigemMercadoria, V.flPessoaFisica, CPF.cdCSOSN AS cdCSOSNPF, "
        "CPJ.cdCSOSN AS cdCSOSNPJ, "
        "       L.aliqICMS, D.prDesconto, T.nacionalfederal, T.estadual, T.municipal, L.sgEstado, "
        "L.cdCNPJMatriz, L.TokenIBPT "
        "FROM tbgVendaProduto VP "
        "INNER JOIN tbgVenda V ON V.idVenda = VP.idVenda "
        "INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
        "INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto "
        "INNER JOIN vwLoja L ON L.idLoja = V.idLoja "
        "INNER JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = P.idOrigemMercadoria "
        "LEFT JOIN fisCFOP CF ON CF.cdCFOP = '5102' "
        "LEFT JOIN fisCSOSN CPF ON CPF.idCSOSN = CF.idCSOSNPF "
        "LEFT JOIN fisCSOSN CPJ ON CPJ.idCSOSN = CF.idCSOSNPJ "
        "LEFT JOIN segVendaDesconto D ON D.idVenda = V.idVenda "
        "LEFT JOIN dbIBPT.TabelaIBPT T ON T.codigo = P.NCM AND T.idEstado = L.idEstado "
        "     AND T.vigenciainicio <= ivelo_now() AND T.vigenciafim > ivelo_now() "
        "WHERE VP.idVenda = :v "
        "ORDER BY VP.idVendaProduto");

// The machine and its network are left-joined, so a payment made without a card machine still
// appears, with cdRede null.
const QString SqlPagamentos =
        QStringLiteral("SELECT T.cdTipoForma, FP.qtParcela, FP.vlParcela, R.cdRede, D.prDesconto "
                       "FROM tbgVendaFormaPagamento FP "
                       "INNER JOIN finFormaPagamento F ON F.idFormaPagamento = FP.idFormaPagamento "
                       "INNER JOIN finTipoFormaPagamento T ON T.idTipoForma = F.idTipoForma "
                       "LEFT JOIN finMaquineta M ON M.idMaquineta = FP.idMaquineta "
                       "LEFT JOIN finRede R ON R.idRede = M.idRede "
                       "LEFT JOIN segVendaDesconto D ON D.idVenda = FP.idVenda "
                       "WHERE FP.idVenda = :v "
                       "ORDER BY T.cdTipoForma, FP.idVendaFormaPagamento");

// Everything read from the database for one sale. It is filled in one go on the main thread, and
// MontaDocumento then works from this copy on the calling thread.
struct LeituraVenda {
    db::ResultSet cabecalho, itens, pagamentos;
    bool onLine = false;
    QString login;
};

// A percentage of a value.
Currency percentual(Currency valor, const QVariant& percentual) {
    return valor.percent(Currency::fromVariant(percentual), 4);
}

} // namespace

// Reads the sale, checks the item count, then fills the header, the items with their taxes and the
// payments, and at last writes the text. The tax totals and their source are known only after the
// item loop, so the complementary information has to come after it.
DocumentoCFe TCFe::MontaDocumento(int cdVenda) {
    idVenda = cdVenda;
    const LeituraVenda lido = fiscal::NaPrincipal([&] {
        LeituraVenda l;
        l.cabecalho = conexao().execute(SqlCabecalho, venda(cdVenda));
        l.itens = conexao().execute(SqlItens, venda(cdVenda));
        l.pagamentos = conexao().execute(SqlPagamentos, venda(cdVenda));
        // Parameter 51 turns on the on-line tax estimate. A missing row converts to 0 and leaves
        // it off.
        l.onLine = conexao()
                           .scalar(QStringLiteral(
                                   "SELECT vlBoolean FROM tbgParametro WHERE idParametro = 51"))
                           .toInt() == 1;
        l.login = Local->nmLogin;
        return l;
    });
    // A count left at -1 is refused as well, so the caller must set qtItensEsperada before
    // EmitirCFe. With 3 expected and 2 rows read, the method stops here, before any tax request is
    // made.
    if (qtItensEsperada < 0 || lido.itens.rowCount() != qtItensEsperada)
        throw ivelo::Exception(QStringLiteral("Erro ao listar produtos"));

    DocumentoCFe d;
    d.idVenda = cdVenda;
    TCabecalhoCF& c = d.cabecalho;
    c.indRatISSQN_C16 = QStringLiteral("N");
    if (lido.cabecalho.rowCount() > 0) {
        const LinhaLida h(lido.cabecalho, 0);
        c.versaoDadosEnt_A03 = h.texto(QStringLiteral("VersaoDados"));
        c.CNPJ_B11 = h.texto(QStringLiteral("cdCNPJSoftwareHouse"));
        c.signAC_B12 = h.texto(QStringLiteral("SignAC"));
        c.numeroCaixa_B14 = tx2::Preenche(h.texto(QStringLiteral("idLoja")), 3);
        c.CNPJ_C02 = h.texto(QStringLiteral("cdCNPJ"));
        c.IE_C12 = tx2::Preenche(h.texto(QStringLiteral("cdIE")), 12);
        c.IM_C13 = h.texto(QStringLiteral("cdIM"));
        // The customer is left-joined, so a null idPessoa means a sale without one; the document,
        // name and address fields then stay as they were created.
        if (!h.nulo(QStringLiteral("idPessoa"))) {
            // The sale's own flag decides, not which of the person's tables has a row. Just one
            // pair is filled: CPF with the person's name, or CNPJ with the company's name.
            const bool fisica = h.valor(QStringLiteral("flPessoaFisica")).toInt() == 1;
            if (fisica) {
                c.CPF_E03 = h.texto(QStringLiteral("cdCPF"));
                c.xNome_E04 = h.texto(QStringLiteral("nmPessoa"));
            } else {
                c.CNPJ_E02 = h.texto(QStringLiteral("cdCNPJCliente"));
                c.xNome_E04 = h.texto(QStringLiteral("nmRazaoSocial")).toUpper();
            }
            // The number and complement belong to the person, but they are written only when the
            // street row was found, so the coupon does not carry half an address.
            if (!h.nulo(QStringLiteral("idLogradouro"))) {
                c.xLgr_G02 = h.texto(QStringLiteral("nmLogradouro")).toUpper();
                c.nro_G03 = h.texto(QStringLiteral("nnEndereco"));
                c.xCpl_G04 = h.texto(QStringLiteral("dsComplemento")).toUpper();
                c.xBairro_G05 = h.texto(QStringLiteral("nmBairro")).toUpper();
                c.xMun_G06 = h.texto(QStringLiteral("nmCidade")).toUpper();
                c.UF_G07 = h.texto(QStringLiteral("sgEstado")).toUpper();
            }
        }
    }

    TributosAproximados totais;
    // Starts as the table's source and is replaced by the service's whenever an item is estimated
    // on line. The token belongs to the sale's shop, so all items of a sale take the same branch
    // below.
    QString fonte = ibpt::FonteTabela();
    for (int i = 0; i < lido.itens.rowCount(); ++i) {
        const LinhaLida r(lido.itens, i);
        const int q = r.valor(QStringLiteral("qtProduto")).toInt();
        const Currency u = r.moeda(QStringLiteral("vlVenda"));
        const Currency desc = r.moeda(QStringLiteral("vlDesconto"));
        Currency vlDesconto = desc, vlTotal = u * static_cast<int64_t>(q);
        if (!r.nulo(QStringLiteral("prDesconto"))) {
            const Currency liberado =
                    percentual(vlTotal - desc, r.valor(QStringLiteral("prDesconto")));
            vlDesconto = liberado + desc;
            vlTotal = liberado;
        }
        ibpt::TImpIBPT imposto;
        // Both are needed: the parameter switched on and a token in the shop's record. Otherwise
        // the percentages already read from the IBPT table are used.
        if (lido.onLine && !r.nulo(QStringLiteral("TokenIBPT"))) {
            // Calling an empty std::function would raise std::bad_function_call; this raises the
            // IBPT error type instead.
            if (!ConsultaIBPT) throw ibpt::ErroIBPT();
            ibpt::ProdutoIBPT pedido;
            // The stored token is opened only for the request, on the main thread; the copy in
            // lido keeps the form the database holds.
            pedido.token = fiscal::NaPrincipal(
                    [&] { return Segredo::Abre(r.valor(QStringLiteral("TokenIBPT"))); });
            pedido.cnpj = r.texto(QStringLiteral("cdCNPJMatriz"));
            pedido.codigo = r.texto(QStringLiteral("cdProduto"));
            pedido.valor = vlTotal;
            pedido.descricao = r.texto(QStringLiteral("dsProduto"));
            pedido.uf = r.texto(QStringLiteral("sgEstado"));
            pedido.ncm = r.texto(QStringLiteral("NCM"));
            // Checked for every item, because each one makes its own request and a transaction
            // could be opened between two of them.
            semTransacaoAberta();
            // An exception from the request leaves MontaDocumento without falling back to the
            // table, and EmitirCFe then ends before the module is asked or anything is sent.
            imposto = ConsultaIBPT(pedido);
            fonte = imposto.Fonte;
        } else {
            // Each column is a percentage applied to the same base: with vlTotal at 500.00 and
            // nacionalfederal at 4.20, the federal part is 21.00.
            imposto.vlNacional = percentual(vlTotal, r.valor(QStringLiteral("nacionalfederal")));
            imposto.vlEstadual = percentual(vlTotal, r.valor(QStringLiteral("estadual")));
            imposto.vlMunicipal = percentual(vlTotal, r.valor(QStringLiteral("municipal")));
        }
        // The totals add up the same amounts the item carries in vItem12741_M02, so both must keep
        // using imposto as it stands here.
        totais.federal += imposto.vlNacional;
        totais.estadual += imposto.vlEstadual;
        totais.municipal += imposto.vlMunicipal;

        const bool fisica = r.valor(QStringLiteral("flPessoaFisica")).toInt() == 1;
        TProdutoCF item;
        // Item numbers start at 1 and follow idVendaProduto, the order of the query.
        item.nItem_H02 = i + 1;
        item.cProd_I02 = r.texto(QStringLiteral("cdReferencia"));
        item.xProd_I04 = r.texto(QStringLiteral("dsProduto")).toUpper();
        item.NCM_I05 = r.texto(QStringLiteral("NCM"));
        item.CFOP_I06 = 5102;
        item.uCom_I07 = r.texto(QStringLiteral("sgUnidade"));
        // The quantity was read as an integer, so the four decimals are fixed text: 3 is written
        // as "3.0000".
        item.qCom_I08 = QString::number(q) + QStringLiteral(".0000");
        item.vUnCom_I09 = u;
        item.indRegra_I11 = QStringLiteral("A");
        item.vDesc_I12 = vlDesconto;
        item.vItem12741_M02 = imposto.vlNacional + imposto.vlEstadual + imposto.vlMunicipal;
        item.orig_N06 = r.texto(QStringLiteral("cdOrigemMercadoria"));
        // The query brings both codes of CFOP 5102, and the sale's flag picks the one for a person
        // or for a company. A null code turns into 0.
        item.CSOSN_N10 =
                r.texto(fisica ? QStringLiteral("cdCSOSNPF") : QStringLiteral("cdCSOSNPJ")).toInt();
        // The ICMS rate is written only for code 900; for the other codes the field keeps its
        // initial value.
        if (item.CSOSN_N10 == 900)
            item.pICMS_N08 = r.moeda(QStringLiteral("aliqICMS")).toPlainString(2);
        item.CST_Q07 = 49;
        item.CST_S07 = 49;
        d.itens << item;
    }
    d.vlTributos = totais.total();

    for (int i = 0; i < lido.pagamentos.rowCount(); ++i) {
        const LinhaLida r(lido.pagamentos, i);
        TPagamentoCF p;
        p.cMP_WA03 = r.texto(QStringLiteral("cdTipoForma"));
        const int64_t parcelas = r.valor(QStringLiteral("qtParcela")).toLongLong();
        Currency parcela = r.moeda(QStringLiteral("vlParcela"));
        // The percentage is applied to one instalment before the multiplication. Three instalments
        // of 50.00 give 150.00 when prDesconto is null; with prDesconto at 80 each becomes 40.00
        // and the payment 120.00.
        if (!r.nulo(QStringLiteral("prDesconto")))
            parcela = percentual(parcela, r.valor(QStringLiteral("prDesconto")));
        p.vMP_WA04 = parcela * parcelas;
        const QString rede = r.texto(QStringLiteral("cdRede"));
        // An empty code, as for a payment without a card machine, leaves the field unset instead
        // of sending a padded blank.
        if (!rede.isEmpty()) p.cAdmC_WA05 = tx2::Preenche(rede, 3);
        d.pagamentos << p;
    }

    d.infCpl = InformacaoComplementar(totais, fonte, lido.login);
    // The members change only here, once the document is complete. If an exception leaves earlier,
    // infCPL and vlTotalIBPT still describe the previous document, although idVenda already names
    // the new sale.
    infCPL = d.infCpl;
    vlTotalIBPT = d.vlTributos;
    // Splitting a text that ends in the separator yields one empty piece at the end: "A\r\nB\r\n"
    // gives A, B and an empty string. That piece is dropped so the list holds only real lines,
    // which EmitirCFe passes to tx2::Texto.
    CupomFiscal = EscreveCFe(d).split(QStringLiteral("\r\n"));
    CupomFiscal.removeLast(); // the text ends with CR LF
    return d;
}

} // namespace manager
