/*
 * Reads an NF-e from the database into plain structures, one for the header and one for each item.
 * Both readers run a fixed query bound to the note's id and copy its columns by name through a
 * small row reader that settles how nulls and blanks are turned into values. The item reader also
 * needs to know whether the note is a return and whether the recipient is a natural person; the
 * header holds both flags, so it is read first. The remaining functions give a subquery for
 * listing notes, a money product rounded to cents, an item count and the next correction letter
 * number. No state is kept between calls.
 */
#include "DadosNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"

namespace nfe {

namespace {

// The joins are LEFT joins, so a note with no recipient, freight mode or issuer store still yields
// its row, with nulls in those columns. The issuer's data come from the store with the lowest
// idLoja of that legal entity: with stores 3 and 8, store 3 is used, and the note is not repeated
// for each store. flConsumidorFinal is 0 when the recipient's legal entity owns a store in tbgLoja
// and 1 otherwise.
const QString SqlCabecalhoNFe = QStringLiteral(
        "SELECT NF.idNFe, NF.cdNFE, NF.cdSerie, NF.dsOperacao, NF.dsInfAdicionais, NF.flSaida, "
        "NF.dtEmissao, NF.vlFrete, "
        "NF.vlTotalNota, TF.cdTipoForma, MF.cdModalidadeFrete, MF.flTransportadora, DR.chDoc, "
        "C.cdCFOP, C.dsCFOP, C.flDevolucao, RC.cdRemetenteCFOP, "
        "CASE WHEN EXISTS (SELECT 1 FROM tbgLoja LD WHERE LD.idPessoaJuridica = NF.idDestinatario) "
        "THEN 0 ELSE 1 END AS flConsumidorFinal, "
        "COALESCE(PD.flPessoaFisica, 0) AS flPessoaFisica, PD.idTipoContribuinteICMS, "
        "ID.cdIndIEDest, "
        "PD.nmPessoa, DJ.nmRazaoSocial, COALESCE(DF.cdCPF, DJ.cdCNPJ) AS cdCPFCNPJ, PD.dsEmail AS "
        "dsEmailDest, "
        "PD.cdTelefoneFixo AS cdTelefoneDest, DJ.cdIE AS cdIEDest, PD.dsComplemento AS "
        "dsComplementoDest, "
        "PD.nnEndereco AS nnEnderecoDest, EPD.nmLogradouro AS nmLogradouroDest, EPD.nmBairro AS "
        "nmBairroDest, "
        "EPD.nmCidade AS nmCidadeDest, EPD.sgEstado AS sgUFDest, EPD.cdCEP AS cdCEPDest, "
        "CD.cdCidade AS cdCidadeDest, "
        "LE.idLoja AS idLojaEmitente, LE.idEstado AS cUFEmitente, CE.cdCidade AS cdCidadeEmitente, "
        "CRT.cdCRT, "
        "LE.cdCNPJ AS CNPJEmitente, LE.nmRazaoSocial AS RazaoEmitente, LE.nmFantasia AS "
        "FantasiaEmitente, "
        "LE.nmLogradouro AS LogradouroEmitente, LE.nnEndereco AS NumeroEmitente, LE.dsComplemento "
        "AS ComplementoEmitente, "
        "LE.nmBairro AS BairroEmitente, LE.nmCidade AS CidadeEmitente, LE.sgEstado AS UFEmitente, "
        "LE.cdCEP AS CEPEmitente, "
        "LE.cdTelefoneFixo AS FoneEmitente, LE.cdIE AS IEEmitente, LE.dsIdEmpresaENotas AS "
        "EmpresaENotas "
        "FROM fisNotaFiscalEletronica NF "
        "LEFT JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
        "LEFT JOIN fisRemetenteCFOP RC ON RC.idRemetenteCFOP = C.idRemetenteCFOP "
        "LEFT JOIN fisModalidadeFrete MF ON MF.idModalidadeFrete = NF.idModalidadeFrete "
        "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = NF.idTipoForma "
        "LEFT JOIN vwDocReferenciadoNFe DR ON DR.idNFe = NF.idNFe "
        "LEFT JOIN tbgPessoa PD ON PD.idPessoa = NF.idDestinatario "
        "LEFT JOIN tbgPessoaFisica DF ON DF.idPessoa = NF.idDestinatario "
        "LEFT JOIN tbgPessoaJuridica DJ ON DJ.idPessoa = NF.idDestinatario "
        "LEFT JOIN fisIndIEDest ID ON ID.idIndIEDest = DJ.idIndIEDest "
        "LEFT JOIN vwEndereco EPD ON EPD.idLogradouro = PD.idLogradouro "
        "LEFT JOIN tbgCidade CD ON CD.idCidade = EPD.idCidade "
        "LEFT JOIN vwLoja LE ON LE.idLoja = (SELECT MIN(L.idLoja) FROM tbgLoja L WHERE "
        "L.idPessoaJuridica = NF.idEmitente) "
        "LEFT JOIN tbgCidade CE ON CE.idCidade = LE.idCidade "
        "LEFT JOIN fisCRT CRT ON CRT.idCRT = LE.idCRT "
        "WHERE NF.idNFe = :n");

// The CFOP comes from the note, so the CFOP, both CSOSN codes and the PIS and COFINS codes are the
// same for all items of a note; the IPI code is the item's own. The INNER joins leave out an item
// whose store product or product is gone. Ordering by idProdutoNFe after nnItem keeps the sequence
// stable when item numbers repeat.
const QString SqlItensNFe = QStringLiteral(
        "SELECT PN.nnItem, PN.idProdutoNFe, P.cdProduto, P.cdReferencia, P.dsProduto, P.NCM, "
        "P.CEST, P.sgUnidade, "
        "OM.cdOrigemMercadoria, C.cdCFOP, PN.qtProduto, PN.vlProduto, PN.vlDesconto, PN.vlFrete, "
        "PN.vlOutrosCustos, "
        "PN.aliqICMS, PN.vlICMS, PN.vlBaseICMS, PN.aliqIPI, PN.vlIPI, I.cdCSTIPI, PN.cdEnqIPI, "
        "CPF.cdCSOSN AS cdCSOSNPF, CPJ.cdCSOSN AS cdCSOSNPJ, PIS.cdCSTPIS, COF.cdCSTCOFINS, "
        "PN.modBCST, PN.pMVAST, PN.vBCST, PN.pICMSST, PN.vICMSST "
        "FROM fisProdutoNFe PN "
        "INNER JOIN fisNotaFiscalEletronica NF ON NF.idNFe = PN.idNFe "
        "INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = PN.idProdutoLoja "
        "INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto "
        "LEFT JOIN fisOrigemMercadoria OM ON OM.idOrigemMercadoria = P.idOrigemMercadoria "
        "LEFT JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
        "LEFT JOIN fisCSOSN CPF ON CPF.idCSOSN = C.idCSOSNPF "
        "LEFT JOIN fisCSOSN CPJ ON CPJ.idCSOSN = C.idCSOSNPJ "
        "LEFT JOIN fisCSTPIS PIS ON PIS.idCSTPIS = C.idCSTPIS "
        "LEFT JOIN fisCSTCOFINS COF ON COF.idCSTCOFINS = C.idCSTCOFINS "
        "LEFT JOIN fisCSTIPI I ON I.idCSTIPI = PN.idCSTIPI "
        "WHERE PN.idNFe = :n "
        "ORDER BY PN.nnItem, PN.idProdutoNFe");

// The queries that use this must name their only parameter :n.
db::Params daNota(int idNFe) {
    db::Params p;
    p.ParamByName(QStringLiteral("n")).Value = idNFe;
    return p;
}

// Reads one row of a result by column name. It keeps a reference to the result, not a copy, so the
// ResultSet must outlive it.
class Celulas {
public:
    Celulas(const db::ResultSet& r, int linha) : m_r(r), m_linha(linha) {}
    // The name is compared without regard to case, so cdNFE and cdNFe find the same column, and
    // the first match wins. An unknown name throws, so a column renamed in the query shows up at
    // once instead of being read as blank.
    QVariant valor(const QString& coluna) const {
        for (int i = 0; i < m_r.columnCount(); ++i)
            if (m_r.columns[static_cast<size_t>(i)].name.compare(coluna, Qt::CaseInsensitive) == 0)
                return m_r.cell(m_linha, i);
        throw std::logic_error(("coluna desconhecida: " + coluna).toStdString());
    }
    // Null becomes an empty text here, and 0 or false in inteiro() and flag() below. Where a
    // missing value must be told from zero, use opcional().
    QString texto(const QString& coluna) const { return valor(coluna).toString().trimmed(); }
    Currency dinheiro(const QString& coluna) const { return Currency::fromVariant(valor(coluna)); }
    int inteiro(const QString& coluna) const { return valor(coluna).toInt(); }
    bool flag(const QString& coluna) const { return valor(coluna).toInt() != 0; }
    // Accepts a native date-time or text. Text is tried as ISO first, then again with its blanks
    // turned into "T", for values that have a space between date and time. Null or unreadable text
    // gives an invalid QDateTime, which the caller can test with isValid().
    QDateTime dataHora(const QString& coluna) const {
        const QVariant v = valor(coluna);
        if (v.isNull()) return {};
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
        QString t = v.toString().trimmed();
        QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!d.isValid())
            d = QDateTime::fromString(t.replace(QLatin1Char(' '), QLatin1Char('T')),
                                      Qt::ISODateWithMs);
        return d;
    }
    // Null and blank text give no value, while a stored 0 comes back as 0, so callers can apply a
    // default to missing values only.
    std::optional<int> opcional(const QString& coluna) const {
        const QVariant v = valor(coluna);
        if (v.isNull() || v.toString().trimmed().isEmpty()) return std::nullopt;
        return v.toInt();
    }

private:
    const db::ResultSet& m_r;
    int m_linha;
};

} // namespace

// A parenthesised SELECT with the alias vwNFe, meant to stand where a table would in a FROM
// clause. A note with no situation is given as situation 0, 'PENDENTE'. The MIN in the two
// subselects makes each return a single value even when the issuer has several stores or its
// address matches several rows; without it they could return more than one row and fail.
QString VisaoNFe() {
    return QStringLiteral(
            "(SELECT NF.idNFe, NF.cdNFE AS cdNFe, NF.cdSerie, NF.nnLote, NF.chNFE AS chNFe, "
            "NF.dsIDNota, "
            "NF.dtRegistro, NF.dtEmissao, NF.dtCancelamento, NF.dtAutorizacao, "
            "NF.idEmitente, EJ.cdCNPJ AS CNPJEmitente, EP.nmPessoa AS Emitente, "
            "NF.idDestinatario, COALESCE(DF.cdCPF, DJ.cdCNPJ) AS CNPJDestinatario, "
            "DJ.nmRazaoSocial AS RazaoDestinatario, "
            "DP.nmPessoa AS Destinatario, "
            "COALESCE(NF.idSituacaoNFe, 0) AS idSituacaoNFe, COALESCE(S.nmSituacaoNFe, 'PENDENTE') "
            "AS nmSituacaoNFe, NF.dsSituacao, "
            "(SELECT MIN(L.idLoja) FROM tbgLoja L WHERE L.idPessoaJuridica = NF.idEmitente) AS "
            "idLoja, "
            "(SELECT MIN(E.idEstado) FROM tbgPessoa P2 INNER JOIN vwEndereco E ON E.idLogradouro = "
            "P2.idLogradouro "
            " WHERE P2.idPessoa = NF.idEmitente) AS cdEstadoEmite "
            "FROM fisNotaFiscalEletronica NF "
            "LEFT JOIN fisSituacaoNFe S ON S.idSituacaoNFe = NF.idSituacaoNFe "
            "LEFT JOIN tbgPessoa EP ON EP.idPessoa = NF.idEmitente "
            "LEFT JOIN tbgPessoaJuridica EJ ON EJ.idPessoa = NF.idEmitente "
            "LEFT JOIN tbgPessoa DP ON DP.idPessoa = NF.idDestinatario "
            "LEFT JOIN tbgPessoaFisica DF ON DF.idPessoa = NF.idDestinatario "
            "LEFT JOIN tbgPessoaJuridica DJ ON DJ.idPessoa = NF.idDestinatario) vwNFe");
}

// Multiplies two Currency values and rounds to cents. The product of the raw values needs 128
// bits: 1,000,000 units at 100,000.00 is 10^10 times 10^9, or 10^19, beyond what int64_t holds.
// Example with a Scale of 10000: 1.5 x 3.33 is 15000 x 33300 = 499,500,000; divided by 1,000,000
// it gives 499 cents and a remainder of 500,000, which is exactly half, so the result is 500
// cents, or 5.00.
Currency Multiplica(Currency quantidade, Currency preco) {
    const __int128 bruto = static_cast<__int128>(quantidade.raw()) * preco.raw();
    // raw x raw carries Scale^2; back to Scale, then to cents, half away from zero.
    const __int128 escala = static_cast<__int128>(Currency::Scale) * 100;
    __int128 centavos = bruto / escala;
    const __int128 resto = bruto % escala;
    // Integer division cuts toward zero and the remainder takes the sign of the product, so
    // negative values need their own branch: -4.995 gives -499 with remainder -500,000 and becomes
    // -5.00.
    if (resto * 2 >= escala)
        ++centavos;
    else if (resto * 2 <= -escala)
        --centavos;
    // One cent is 100 raw units, which holds for a Scale of 10000. The rounded result must fit in
    // 64 bits again.
    return Currency::fromRaw(static_cast<int64_t>(centavos * 100));
}

// Quantity times unit price, rounded to cents; discount, freight and other costs are not included.
// It is computed anew on each call, so it follows later changes to either field.
Currency ItemNFe::vlTotal() const { return Multiplica(qtProduto, vlProduto); }

// When the note does not exist, the result holds only idNFe and its default values, so callers
// must test encontrado before using the rest. If the joins yield several rows, for instance from
// several referenced documents, only the first is read.
CabecalhoNFe LeCabecalho(db::Connection& c, int idNFe) {
    CabecalhoNFe h;
    h.idNFe = idNFe;
    const db::ResultSet r = c.execute(SqlCabecalhoNFe, daNota(idNFe));
    if (r.rowCount() == 0) return h;
    const Celulas l(r, 0);
    h.encontrado = true;
    h.cdNFe = l.texto(QStringLiteral("cdNFE"));
    h.cdSerie = l.texto(QStringLiteral("cdSerie"));
    h.dsOperacao = l.texto(QStringLiteral("dsOperacao"));
    // Read without trimming, unlike the other texts, so spaces and line breaks at its ends are
    // kept.
    h.dsInfAdicionais = l.valor(QStringLiteral("dsInfAdicionais")).toString();
    h.flSaida = l.flag(QStringLiteral("flSaida"));
    h.dtEmissao = l.dataHora(QStringLiteral("dtEmissao"));
    h.vlFrete = l.dinheiro(QStringLiteral("vlFrete"));
    h.vlTotalNota = l.dinheiro(QStringLiteral("vlTotalNota"));
    h.cdTipoForma = l.texto(QStringLiteral("cdTipoForma"));
    // Only a missing mode becomes 9; a stored 0 stays 0. Reading it with inteiro() would merge the
    // two cases.
    h.cdModalidadeFrete = l.opcional(QStringLiteral("cdModalidadeFrete")).value_or(9);
    h.flTransportadora = l.flag(QStringLiteral("flTransportadora"));
    h.chDoc = l.texto(QStringLiteral("chDoc"));
    h.cdCFOP = l.texto(QStringLiteral("cdCFOP"));
    h.dsCFOP = l.texto(QStringLiteral("dsCFOP"));
    h.flDevolucao = l.flag(QStringLiteral("flDevolucao"));
    h.cdRemetenteCFOP = l.opcional(QStringLiteral("cdRemetenteCFOP")).value_or(1);
    h.flConsumidorFinal = l.flag(QStringLiteral("flConsumidorFinal"));
    h.flPessoaFisica = l.flag(QStringLiteral("flPessoaFisica"));
    // Left optional, so that the reader of the header can tell "not informed" from a code.
    h.idTipoContribuinteICMS = l.opcional(QStringLiteral("idTipoContribuinteICMS"));
    h.nmPessoa = l.texto(QStringLiteral("nmPessoa"));
    h.nmRazaoSocial = l.texto(QStringLiteral("nmRazaoSocial"));
    h.cdCPFCNPJ = l.texto(QStringLiteral("cdCPFCNPJ"));
    h.dsEmailDest = l.texto(QStringLiteral("dsEmailDest"));
    h.cdTelefoneDest = l.texto(QStringLiteral("cdTelefoneDest"));
    h.cdIEDest = l.texto(QStringLiteral("cdIEDest"));
    h.dsComplementoDest = l.texto(QStringLiteral("dsComplementoDest"));
    h.nnEnderecoDest = l.texto(QStringLiteral("nnEnderecoDest"));
    h.nmLogradouroDest = l.texto(QStringLiteral("nmLogradouroDest"));
    h.nmBairroDest = l.texto(QStringLiteral("nmBairroDest"));
    h.nmCidadeDest = l.texto(QStringLiteral("nmCidadeDest"));
    h.sgUFDest = l.texto(QStringLiteral("sgUFDest"));
    h.cdCEPDest = l.texto(QStringLiteral("cdCEPDest"));
    h.cdCidadeDest = l.inteiro(QStringLiteral("cdCidadeDest"));
    // A recipient outside the chain without a state registration is a
    // non-contributor (9) unless it says otherwise; anyone else a contributor.
    const std::optional<int> indicador = l.opcional(QStringLiteral("cdIndIEDest"));
    // Needs flConsumidorFinal and cdIEDest, both filled above. A stored indicator wins in either
    // branch. The indicator and the registration come from the legal entity's record, so a natural
    // person has neither: the registration is empty, the indicator is missing, and the result is
    // 9. A company with a registration but no stored indicator gets 1.
    if (h.flConsumidorFinal && h.cdIEDest.isEmpty())
        h.cdIndIEDest = indicador.value_or(9);
    else
        h.cdIndIEDest = indicador.value_or(1);
    // If the issuer has no store, the fields from here to the end come out as 0 or empty text;
    // encontrado is still true.
    h.idLojaEmitente = l.inteiro(QStringLiteral("idLojaEmitente"));
    h.cUFEmitente = l.inteiro(QStringLiteral("cUFEmitente"));
    h.cdCidadeEmitente = l.inteiro(QStringLiteral("cdCidadeEmitente"));
    h.cdCRT = l.inteiro(QStringLiteral("cdCRT"));
    h.CNPJEmitente = l.texto(QStringLiteral("CNPJEmitente"));
    h.RazaoEmitente = l.texto(QStringLiteral("RazaoEmitente"));
    h.FantasiaEmitente = l.texto(QStringLiteral("FantasiaEmitente"));
    h.LogradouroEmitente = l.texto(QStringLiteral("LogradouroEmitente"));
    h.NumeroEmitente = l.texto(QStringLiteral("NumeroEmitente"));
    h.ComplementoEmitente = l.texto(QStringLiteral("ComplementoEmitente"));
    h.BairroEmitente = l.texto(QStringLiteral("BairroEmitente"));
    h.CidadeEmitente = l.texto(QStringLiteral("CidadeEmitente"));
    h.UFEmitente = l.texto(QStringLiteral("UFEmitente"));
    h.CEPEmitente = l.texto(QStringLiteral("CEPEmitente"));
    h.FoneEmitente = l.texto(QStringLiteral("FoneEmitente"));
    h.IEEmitente = l.texto(QStringLiteral("IEEmitente"));
    h.EmpresaENotas = l.texto(QStringLiteral("EmpresaENotas"));
    return h;
}

// Returns the items in the query's order, or an empty list when there are none. flPessoaFisica
// selects the CSOSN column and flDevolucao the source of the ICMS base; both should be those of
// the same note's header.
QList<ItemNFe> LeItens(db::Connection& c, int idNFe, bool flDevolucao, bool flPessoaFisica) {
    const db::ResultSet r = c.execute(SqlItensNFe, daNota(idNFe));
    QList<ItemNFe> itens;
    for (int i = 0; i < r.rowCount(); ++i) {
        const Celulas l(r, i);
        ItemNFe it;
        it.nnItem = l.inteiro(QStringLiteral("nnItem"));
        it.cdProduto = l.texto(QStringLiteral("cdProduto"));
        it.cdReferencia = l.texto(QStringLiteral("cdReferencia"));
        it.dsProduto = l.texto(QStringLiteral("dsProduto"));
        it.NCM = l.texto(QStringLiteral("NCM"));
        it.CEST = l.texto(QStringLiteral("CEST"));
        it.sgUnidade = l.texto(QStringLiteral("sgUnidade"));
        it.cdOrigemMercadoria = l.texto(QStringLiteral("cdOrigemMercadoria"));
        it.cdCFOP = l.texto(QStringLiteral("cdCFOP"));
        it.qtProduto = l.dinheiro(QStringLiteral("qtProduto"));
        it.vlProduto = l.dinheiro(QStringLiteral("vlProduto"));
        it.vlDesconto = l.dinheiro(QStringLiteral("vlDesconto"));
        it.vlFrete = l.dinheiro(QStringLiteral("vlFrete"));
        it.vlOutrosCustos = l.dinheiro(QStringLiteral("vlOutrosCustos"));
        it.aliqICMS = l.dinheiro(QStringLiteral("aliqICMS"));
        // The ICMS and IPI amounts are rounded to cents on reading; the rates and the ST values
        // below keep the decimals they are stored with.
        it.vlICMS = l.dinheiro(QStringLiteral("vlICMS")).roundedToCents();
        it.aliqIPI = l.dinheiro(QStringLiteral("aliqIPI"));
        it.vlIPI = l.dinheiro(QStringLiteral("vlIPI")).roundedToCents();
        it.cdCSTIPI = l.texto(QStringLiteral("cdCSTIPI"));
        it.cdEnqIPI = l.texto(QStringLiteral("cdEnqIPI"));
        // Each row brings both codes, one for natural persons and one for legal entities; a code
        // not set for the CFOP gives an empty text.
        it.cdCSOSN =
                l.texto(flPessoaFisica ? QStringLiteral("cdCSOSNPF") : QStringLiteral("cdCSOSNPJ"));
        it.cdCSTPIS = l.texto(QStringLiteral("cdCSTPIS"));
        it.cdCSTCOFINS = l.texto(QStringLiteral("cdCSTCOFINS"));
        // Optional because 0 must stay distinct from "not given".
        it.modBCST = l.opcional(QStringLiteral("modBCST"));
        it.pMVAST = l.dinheiro(QStringLiteral("pMVAST"));
        it.vBCST = l.dinheiro(QStringLiteral("vBCST"));
        it.pICMSST = l.dinheiro(QStringLiteral("pICMSST"));
        it.vICMSST = l.dinheiro(QStringLiteral("vICMSST"));
        // Taken as a raw value because dinheiro() would hide whether the column is null. A return
        // keeps its stored base, even a stored zero; a return without one, and any other note,
        // uses vlTotal(), which needs the quantity and price read above. For 2 units at 50.00 with
        // a stored base of 80.00, a return gets 80.00 and another note 100.00.
        const QVariant baseGuardada = l.valor(QStringLiteral("vlBaseICMS"));
        it.vlBaseICMS = flDevolucao && !baseGuardada.isNull() ? Currency::fromVariant(baseGuardada)
                                                              : it.vlTotal();
        it.vlBaseCalculoIPI = it.vlProduto - it.vlDesconto;
        itens << it;
    }
    return itens;
}

// Counts the item rows without the joins of the item query, so it can exceed the size of the list
// LeItens returns when a product record is missing. A note with no items gives 0.
int ContaItens(db::Connection& c, int idNFe) {
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM fisProdutoNFe WHERE idNFe = :n"),
                    daNota(idNFe))
            .toInt();
}

// The first letter of a note gets 1, because COALESCE turns the empty maximum into 0. After that
// it is the highest number plus one, and gaps are not filled: 1, 2 and 4 give 5. Nothing is
// reserved here, so the same number is returned until a letter that carries it is inserted.
int ProximaSequenciaCarta(db::Connection& c, int idNFe) {
    return c.scalar(QStringLiteral("SELECT COALESCE(MAX(nnSequencia), 0) + 1 FROM fisCartaCorrecao "
                                   "WHERE idNFe = :n"),
                    daNota(idNFe))
            .toInt();
}

} // namespace nfe
