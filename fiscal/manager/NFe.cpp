#include "NFe.h"
#include "NFCe.h"
#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/DialogMessage.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>
#include <array>

namespace manager {

using tx2::Campo;

namespace {

const QString ErroIcms = QStringLiteral("Erro: CST do ICMS não configurado");
const QString ErroPis = QStringLiteral("Erro: CST do PIS não configurado");
const QString ErroCofins = QStringLiteral("Erro: CST do COFINS não configurado");
const QString ErroProdutos = QStringLiteral("Erro ao listar produtos");
const QString ErroResponsavel = QStringLiteral("Erro ao montar responsável técnico");
const QString CamposConsultaNFe = QStringLiteral(
        "codnf,chave,situacao,motivo,nlote,nnf,serie,dtautorizacao,dtemissao,dtcancelamento");

db::Params paramsNFe(std::initializer_list<std::pair<QString, QVariant>> v) {
    db::Params p;
    for (const auto& [nome, valor] : v) p.ParamByName(nome).Value = valor;
    return p;
}

// Line breaks out, accents mapped to plain letters.
QString semQuebras(const QString& t) {
    QString s = t;
    s.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// A quantity as its exact decimal text with four places ("1.5000").
QString quantidadeTexto(Currency q) { return q.toPlainString(4); }

// A quantity's text without trailing zeros ("3", "1.5").
QString quantidadeCurta(Currency q) {
    QString t = q.toPlainString(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

Currency positivo(Currency v) { return v > Currency() ? v : tx2::Omitido; }
Currency somaPositivo(Currency soma, Currency v) { return v > Currency() ? soma + v : soma; }

int codigoSituacao(const QString& t) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : -1;
}

} // namespace

// ---------------------------------------------------------------- layouts

std::span<const Campo<TInformacoesNF>> TInformacoesNF::Campos() {
    using C = TInformacoesNF;
    static const std::array<Campo<C>, 53> campos{{
            {"versao_A02", &C::versao_A02},
            {"cUF_B02", &C::cUF_B02},
            {"cNF_B03", &C::cNF_B03},
            {"natOp_B04", &C::natOp_B04},
            {"mod_B06", &C::mod_B06},
            {"serie_B07", &C::serie_B07},
            {"nNF_B08", &C::nNF_B08},
            {"DHEMI_B09", &C::DHEMI_B09},
            {"DHSAIENT_B10", &C::DHSAIENT_B10},
            {"tpNF_B11", &C::tpNF_B11},
            {"IDDEST_B11A", &C::IDDEST_B11A},
            {"cMunFG_B12", &C::cMunFG_B12},
            {"tpImp_B21", &C::tpImp_B21},
            {"tpEmis_B22", &C::tpEmis_B22},
            {"tpAmb_B24", &C::tpAmb_B24},
            {"finNFe_B25", &C::finNFe_B25},
            {"INDFINAL_B25A", &C::INDFINAL_B25A},
            {"INDPRES_B25B", &C::INDPRES_B25B},
            {"procEmi_B26", &C::procEmi_B26},
            {"verProc_B27", &C::verProc_B27},
            {"CRT_C21", &C::CRT_C21},
            {"CNPJ_C02", &C::CNPJ_C02},
            {"xNome_C03", &C::xNome_C03},
            {"xFant_C04", &C::xFant_C04},
            {"xLgr_C06", &C::xLgr_C06},
            {"nro_C07", &C::nro_C07},
            {"xCpl_C08", &C::xCpl_C08},
            {"xBairro_C09", &C::xBairro_C09},
            {"cMun_C10", &C::cMun_C10},
            {"xMun_C11", &C::xMun_C11},
            {"UF_C12", &C::UF_C12},
            {"CEP_C13", &C::CEP_C13},
            {"cPais_C14", &C::cPais_C14},
            {"xPais_C15", &C::xPais_C15},
            {"fone_C16", &C::fone_C16},
            {"IE_C17", &C::IE_C17},
            {"CPF_E03", &C::CPF_E03},
            {"CNPJ_E02", &C::CNPJ_E02},
            {"xNome_E04", &C::xNome_E04},
            {"xLgr_E06", &C::xLgr_E06},
            {"nro_E07", &C::nro_E07},
            {"xCpl_E08", &C::xCpl_E08},
            {"xBairro_E09", &C::xBairro_E09},
            {"cMun_E10", &C::cMun_E10},
            {"xMun_E11", &C::xMun_E11},
            {"UF_E12", &C::UF_E12},
            {"CEP_E13", &C::CEP_E13},
            {"cPais_E14", &C::cPais_E14},
            {"xPais_E15", &C::xPais_E15},
            {"fone_E16", &C::fone_E16},
            {"indIEDest_E16A", &C::indIEDest_E16A},
            {"IE_E17", &C::IE_E17},
            {"email_E19", &C::email_E19},
    }};
    return campos;
}

std::span<const Campo<TDocReferenciadoNF>> TDocReferenciadoNF::Campos() {
    using C = TDocReferenciadoNF;
    static const std::array<Campo<C>, 4> campos{{
            {"refNFe_BA02", &C::refNFe_BA02},
            {"mod_BA21", &C::mod_BA21},
            {"nECF_BA22", &C::nECF_BA22},
            {"nCOO_BA23", &C::nCOO_BA23},
    }};
    return campos;
}

std::span<const Campo<TProdutoNF>> TProdutoNF::Campos() {
    using C = TProdutoNF;
    static const std::array<Campo<C>, 49> campos{{
            {"nItem_H02", &C::nItem_H02},       {"cProd_I02", &C::cProd_I02},
            {"cEAN_I03", &C::cEAN_I03},         {"xProd_I04", &C::xProd_I04},
            {"NCM_I05", &C::NCM_I05},           {"CEST_I05c", &C::CEST_I05c},
            {"CFOP_I08", &C::CFOP_I08},         {"uCom_I09", &C::uCom_I09},
            {"qCom_I10", &C::qCom_I10},         {"vUnCom_I10a", &C::vUnCom_I10a},
            {"vProd_I11", &C::vProd_I11},       {"cEANTrib_I12", &C::cEANTrib_I12},
            {"uTrib_I13", &C::uTrib_I13},       {"qTrib_I14", &C::qTrib_I14},
            {"vUnTrib_I14a", &C::vUnTrib_I14a}, {"vFrete_I15", &C::vFrete_I15},
            {"vDesc_I17", &C::vDesc_I17},       {"vOutro_I17a", &C::vOutro_I17a},
            {"indTot_I17b", &C::indTot_I17b},   {"orig_N11", &C::orig_N11},
            {"CSOSN_N12a", &C::CSOSN_N12a},     {"modBC_N13", &C::modBC_N13},
            {"vBC_N15", &C::vBC_N15},           {"pICMS_N16", &C::pICMS_N16},
            {"vICMS_N17", &C::vICMS_N17},       {"modBCST_N18", &C::modBCST_N18},
            {"pMVAST_N19", &C::pMVAST_N19},     {"vBCST_N21", &C::vBCST_N21},
            {"pICMSST_N22", &C::pICMSST_N22},   {"vICMSST_N23", &C::vICMSST_N23},
            {"cEnq_O06", &C::cEnq_O06},         {"CST_O09", &C::CST_O09},
            {"vBC_O10", &C::vBC_O10},           {"pIPI_O13", &C::pIPI_O13},
            {"qUnid_O11", &C::qUnid_O11},       {"vUnid_O12", &C::vUnid_O12},
            {"vIPI_O14", &C::vIPI_O14},         {"CST_Q06", &C::CST_Q06},
            {"vBC_Q07", &C::vBC_Q07},           {"pPIS_Q08", &C::pPIS_Q08},
            {"qBCProd_Q10", &C::qBCProd_Q10},   {"vAliqProd_Q11", &C::vAliqProd_Q11},
            {"vPIS_Q09", &C::vPIS_Q09},         {"CST_S06", &C::CST_S06},
            {"vBC_S07", &C::vBC_S07},           {"pCOFINS_S08", &C::pCOFINS_S08},
            {"qBCProd_S09", &C::qBCProd_S09},   {"vAliqProd_S10", &C::vAliqProd_S10},
            {"vCOFINS_S11", &C::vCOFINS_S11},
    }};
    return campos;
}

std::span<const Campo<TTotaisNF>> TTotaisNF::Campos() {
    using C = TTotaisNF;
    static const std::array<Campo<C>, 19> campos{{
            {"vBC_W03", &C::vBC_W03},
            {"vICMS_W04", &C::vICMS_W04},
            {"vICMSDeson_W04a", &C::vICMSDeson_W04a},
            {"vFCP_W04h", &C::vFCP_W04h},
            {"vBCST_W05", &C::vBCST_W05},
            {"vST_W06", &C::vST_W06},
            {"vFCPST_W06a", &C::vFCPST_W06a},
            {"vFCPSTRet_W06b", &C::vFCPSTRet_W06b},
            {"vProd_W07", &C::vProd_W07},
            {"vFrete_W08", &C::vFrete_W08},
            {"vSeg_W09", &C::vSeg_W09},
            {"vDesc_W10", &C::vDesc_W10},
            {"vII_W11", &C::vII_W11},
            {"vIPI_W12", &C::vIPI_W12},
            {"vIPIDevol_W12a", &C::vIPIDevol_W12a},
            {"vPIS_W13", &C::vPIS_W13},
            {"vCOFINS_W14", &C::vCOFINS_W14},
            {"vOutro_W15", &C::vOutro_W15},
            {"vNF_W16", &C::vNF_W16},
    }};
    return campos;
}

std::span<const Campo<TTransportadoraNF>> TTransportadoraNF::Campos() {
    using C = TTransportadoraNF;
    static const std::array<Campo<C>, 9> campos{{
            {"modFrete_X02", &C::modFrete_X02},
            {"CNPJ_X04", &C::CNPJ_X04},
            {"xNome_X06", &C::xNome_X06},
            {"IE_X07", &C::IE_X07},
            {"xEnder_X08", &C::xEnder_X08},
            {"xMun_X09", &C::xMun_X09},
            {"UF_X10", &C::UF_X10},
            {"qVol_X27", &C::qVol_X27},
            {"esp_X28", &C::esp_X28},
    }};
    return campos;
}

// ---------------------------------------------------------------- client

TNFe::TNFe() : TNFe(DM->ADOConnection1, std::nullopt) {}

TNFe::TNFe(db::Connection* conexao, std::optional<Servicos> servicos)
    : m_conexao(conexao), m_servicos(std::move(servicos)) {}

const Servicos& TNFe::servicos() {
    if (!m_servicos) m_servicos = Servicos::Configurados(conexao());
    return *m_servicos;
}

void TNFe::semTransacaoAberta() const {
    if (conexao().InTransaction() > 0)
        throw std::logic_error("chamada ao gerenciador fiscal com uma transação aberta");
}

void TNFe::MontaDadosLoja(int idNota) {
    const QVariant loja = conexao().scalar(QStringLiteral("SELECT idLoja FROM ") + nfe::VisaoNFe() +
                                                   QStringLiteral(" WHERE idNFe = :n"),
                                           paramsNFe({{QStringLiteral("n"), idNota}}));
    if (loja.isNull())
        throw ivelo::Exception(
                QStringLiteral("A loja emitente da nota %1 não foi encontrada.").arg(idNota));
    DadosLoja(loja.toInt());
}

void TNFe::DadosLoja(int idLoja) { Loja = LeLojaManager(conexao(), idLoja); }

void TNFe::AdicionaLinha(const QString& abertura, const QString& fechamento,
                         const QStringList& linhas) {
    if (!abertura.isEmpty() && linhas.isEmpty() && fechamento.isEmpty()) {
        NotaFiscal << abertura;
    } else if (!abertura.isEmpty() && !fechamento.isEmpty()) {
        NotaFiscal << QString() << abertura;
    } else {
        NotaFiscal << QString();
    }
    for (const QString& l : linhas)
        if (l != QLatin1String("modBCST_N18=-1")) NotaFiscal << l;
    if (!fechamento.isEmpty()) NotaFiscal << fechamento;
}

TInformacoesNF TNFe::MontaCabecalho(const nfe::CabecalhoNFe& h) {
    tx2::ExigeCodigoMunicipio(h.cdCidadeEmitente, h.CidadeEmitente);
    tx2::ExigeCodigoMunicipio(h.cdCidadeDest, h.nmCidadeDest);
    TInformacoesNF c;
    const QDateTime emissao = h.dtEmissao.isValid() ? h.dtEmissao : Local->DataServidor();
    const QString dataHora = TGeral::DateTimeToUTC(emissao);
    c.versao_A02 = QStringLiteral("4.00");
    c.cUF_B02 = QString::number(h.cUFEmitente);
    c.cNF_B03 = QString::number(h.idNFe);
    c.natOp_B04 = TGeral::RemoveAcento(semQuebras(h.dsCFOP).left(60)).trimmed();
    c.mod_B06 = 55;
    c.serie_B07 = h.cdSerie.toInt();
    c.nNF_B08 = h.cdNFe.toInt();
    c.DHEMI_B09 = dataHora;
    c.DHSAIENT_B10 = dataHora;
    c.tpNF_B11 = h.flSaida ? 1 : 0;
    c.IDDEST_B11A = h.cdRemetenteCFOP;
    c.cMunFG_B12 = h.cdCidadeEmitente;
    c.tpImp_B21 = 1;
    c.tpEmis_B22 = 1;
    c.tpAmb_B24 = AmbienteNFe();
    c.finNFe_B25 = h.flDevolucao ? 4 : 1;
    c.INDFINAL_B25A = h.flConsumidorFinal ? 1 : 0;
    c.INDPRES_B25B = 0;
    c.procEmi_B26 = 0;
    c.verProc_B27 = Local->Sistema + QStringLiteral(" 1.0.0.0");
    c.CRT_C21 = h.cdCRT;
    c.CNPJ_C02 = h.CNPJEmitente;
    c.xNome_C03 = h.RazaoEmitente;
    c.xFant_C04 = TGeral::RemoveAcento(h.FantasiaEmitente);
    c.xLgr_C06 = h.LogradouroEmitente;
    c.nro_C07 = h.NumeroEmitente;
    c.xCpl_C08 = h.ComplementoEmitente;
    c.xBairro_C09 = h.BairroEmitente;
    c.cMun_C10 = h.cdCidadeEmitente;
    c.xMun_C11 = h.CidadeEmitente;
    c.UF_C12 = h.UFEmitente;
    c.CEP_C13 = h.CEPEmitente;
    c.cPais_C14 = 1058;
    c.xPais_C15 = QStringLiteral("BRASIL");
    if (h.FoneEmitente.size() >= 6) c.fone_C16 = h.FoneEmitente;
    c.IE_C17 = h.IEEmitente;
    if (h.flPessoaFisica)
        c.CPF_E03 = h.cdCPFCNPJ;
    else
        c.CNPJ_E02 = h.cdCPFCNPJ;
    c.xNome_E04 = h.flPessoaFisica ? h.nmPessoa : h.nmRazaoSocial;
    c.xLgr_E06 = h.nmLogradouroDest;
    c.nro_E07 = h.nnEnderecoDest;
    c.xCpl_E08 = h.dsComplementoDest;
    c.xBairro_E09 = h.nmBairroDest;
    c.cMun_E10 = h.cdCidadeDest;
    c.xMun_E11 = h.nmCidadeDest;
    c.UF_E12 = h.sgUFDest;
    c.CEP_E13 = h.cdCEPDest;
    c.cPais_E14 = 1058;
    c.xPais_E15 = QStringLiteral("BRASIL");
    if (h.cdTelefoneDest.size() >= 6) c.fone_E16 = h.cdTelefoneDest;
    c.indIEDest_E16A = h.cdIndIEDest;
    if (h.cdIndIEDest != 9) c.IE_E17 = h.cdIEDest;
    c.email_E19 = h.dsEmailDest;
    return c;
}

QList<TProdutoNF> TNFe::MontaProdutos(const nfe::CabecalhoNFe& h) {
    const QList<nfe::ItemNFe> linhas =
            nfe::LeItens(conexao(), h.idNFe, h.flDevolucao, h.flPessoaFisica);
    if (linhas.size() != nfe::ContaItens(conexao(), h.idNFe)) throw ivelo::Exception(ErroProdutos);
    QList<TProdutoNF> itens;
    int numero = 0;
    for (const nfe::ItemNFe& it : linhas) {
        TProdutoNF p;
        p.nItem_H02 = ++numero;
        p.cProd_I02 = it.cdReferencia;
        p.cEAN_I03 = QStringLiteral("SEM GTIN");
        p.xProd_I04 = it.dsProduto.toUpper();
        p.NCM_I05 = it.NCM;
        if (it.vBCST > Currency()) p.CEST_I05c = it.CEST.trimmed();
        p.CFOP_I08 = it.cdCFOP.toInt();
        p.uCom_I09 = it.sgUnidade;
        p.qCom_I10 = quantidadeTexto(it.qtProduto);
        p.vUnCom_I10a = it.vlProduto;
        p.vProd_I11 = it.vlTotal();
        p.cEANTrib_I12 = QStringLiteral("SEM GTIN");
        p.uTrib_I13 = it.sgUnidade;
        p.qTrib_I14 = p.qCom_I10;
        p.vUnTrib_I14a = it.vlProduto;
        p.vFrete_I15 = positivo(it.vlFrete);
        p.vDesc_I17 = positivo(it.vlDesconto);
        p.vOutro_I17a = positivo(it.vlOutrosCustos);
        p.indTot_I17b = 1;
        p.orig_N11 = it.cdOrigemMercadoria;
        p.CSOSN_N12a = it.cdCSOSN.toInt();
        const int csosn = codigoSituacao(it.cdCSOSN);
        if (csosn == 900) {
            p.modBC_N13 = 2;
            p.vBC_N15 = it.aliqICMS != Currency() ? it.vlBaseICMS : Currency();
            p.pICMS_N16 = it.aliqICMS;
            p.vICMS_N17 = it.vlICMS;
        } else if (csosn == 102 || csosn == 103 || csosn == 300 || csosn == 400) {
            p.modBC_N13 = 0;
        } else {
            throw ivelo::Exception(ErroIcms);
        }
        p.modBCST_N18 = it.modBCST.value_or(-1);
        p.pMVAST_N19 = positivo(it.pMVAST);
        p.vBCST_N21 = positivo(it.vBCST);
        p.pICMSST_N22 = positivo(it.pICMSST);
        p.vICMSST_N23 = positivo(it.vICMSST);
        p.cEnq_O06 = it.cdEnqIPI;
        p.CST_O09 = it.cdCSTIPI;
        p.vBC_O10 = it.vlBaseICMS;
        p.pIPI_O13 = it.aliqIPI;
        p.vUnid_O12 = tx2::Omitido;
        p.vIPI_O14 = it.vlIPI;
        p.CST_Q06 = it.cdCSTPIS;
        const int pis = codigoSituacao(it.cdCSTPIS);
        if (pis == 1 || pis == 2) {
            p.vBC_Q07 = it.vlBaseICMS;
        } else if (pis == 49 || pis == 65 || pis == 98 || pis == 99) {
            p.vAliqProd_Q11 = tx2::Omitido;
        } else {
            throw ivelo::Exception(ErroPis);
        }
        p.CST_S06 = tx2::Preenche(it.cdCSTCOFINS, 2);
        const int cofins = codigoSituacao(it.cdCSTCOFINS);
        if (cofins == 1 || cofins == 2)
            p.vBC_S07 = it.vlBaseICMS;
        else if (cofins != 49 && cofins != 98 && cofins != 99)
            throw ivelo::Exception(ErroCofins);
        p.vAliqProd_S10 = tx2::Omitido;
        itens << p;
    }
    return itens;
}

TTotaisNF TNFe::MontaTotais(const QList<TProdutoNF>& itens) const {
    TTotaisNF t;
    for (const TProdutoNF& p : itens) {
        t.vBC_W03 = somaPositivo(t.vBC_W03, p.vBC_N15);
        t.vICMS_W04 = somaPositivo(t.vICMS_W04, p.vICMS_N17);
        t.vBCST_W05 = somaPositivo(t.vBCST_W05, p.vBCST_N21);
        t.vST_W06 = somaPositivo(t.vST_W06, p.vICMSST_N23);
        // The products' value is each item's own (quantity x price, fractions
        // of a unit included).
        t.vProd_W07 = somaPositivo(t.vProd_W07, p.vProd_I11);
        t.vDesc_W10 = somaPositivo(t.vDesc_W10, p.vDesc_I17);
        t.vIPI_W12 = somaPositivo(t.vIPI_W12, p.vIPI_O14);
        t.vPIS_W13 = somaPositivo(t.vPIS_W13, p.vPIS_Q09);
        t.vCOFINS_W14 = somaPositivo(t.vCOFINS_W14, p.vCOFINS_S11);
        t.vOutro_W15 = somaPositivo(t.vOutro_W15, p.vOutro_I17a);
    }
    t.vFrete_W08 = vlFrete;
    t.vNF_W16 = t.vProd_W07 - t.vDesc_W10 + t.vICMSDeson_W04a + t.vST_W06 + t.vFrete_W08 +
                t.vSeg_W09 + t.vOutro_W15 + t.vII_W11 + t.vIPI_W12;
    return t;
}

TTransportadoraNF TNFe::MontaTransportadora(const nfe::CabecalhoNFe& h,
                                            const QList<TProdutoNF>& itens) const {
    TTransportadoraNF t;
    t.modFrete_X02 = h.cdModalidadeFrete;
    if (!h.flTransportadora) return t;
    t.CNPJ_X04 = h.CNPJEmitente;
    t.xNome_X06 = h.RazaoEmitente;
    t.IE_X07 = h.IEEmitente;
    t.xEnder_X08 = h.LogradouroEmitente + QStringLiteral(", ") + h.NumeroEmitente;
    t.xMun_X09 = h.CidadeEmitente;
    t.UF_X10 = h.UFEmitente;
    Currency volumes;
    for (const TProdutoNF& p : itens) {
        Currency q;
        Currency::parse(p.qCom_I10, q);
        volumes += q;
    }
    t.qVol_X27 = quantidadeCurta(volumes);
    t.esp_X28 = QStringLiteral("VOLUMES");
    return t;
}

QStringList TNFe::MontaResponsavelTecnico() {
    const db::ResultSet r = conexao().execute(
            QStringLiteral("SELECT J.cdCNPJ, F.nmPessoa AS nmDesenvolvedor, F.dsEmail, "
                           "F.cdTelefoneFixo FROM tbgPropriedades P "
                           "INNER JOIN vwPessoaJuridica J ON J.idPessoa = P.idSoftwareHouse "
                           "LEFT JOIN vwPessoaFisica F ON F.idPessoa = P.idDesenvolvedor "
                           "ORDER BY P.idPropriedades LIMIT 1"));
    if (r.rowCount() == 0) throw ivelo::Exception(ErroResponsavel);
    auto celula = [&](int coluna) { return tx2::Valor(r.cell(0, coluna).toString()); };
    QString fone = celula(3);
    // The developer without a landline: the software house's contact phone.
    if (r.cell(0, 3).isNull()) fone = tx2::Valor(BuildSettings::value(ChaveFoneResponsavel));
    return {QStringLiteral("CNPJ_ZD02=") + celula(0), QStringLiteral("xContato_ZD04=") + celula(1),
            QStringLiteral("email_ZD05=") + celula(2), QStringLiteral("fone_ZD06=") + fone};
}

QString TNFe::MontaTX2() {
    try {
        NotaFiscal.clear();
        DocReferenciado.clear();
        vlDesconto = Currency();
        const nfe::CabecalhoNFe h = nfe::LeCabecalho(conexao(), idNFE);
        if (!h.encontrado)
            throw ivelo::Exception(QStringLiteral("A nota %1 não foi encontrada.").arg(idNFE));
        if (h.idLojaEmitente <= 0)
            throw ivelo::Exception(
                    QStringLiteral("O emitente da nota %1 não é uma loja.").arg(idNFE));
        DadosLoja(h.idLojaEmitente);
        modFrete = QString::number(h.cdModalidadeFrete);
        FormaPagamento = h.cdTipoForma;
        ValorNota = h.vlTotalNota;
        vlFrete = h.vlFrete;
        cdNFE = h.cdNFe.toInt();
        dsInfAdicionais = semQuebras(h.dsInfAdicionais);
        if (!h.chDoc.isEmpty()) {
            TDocReferenciadoNF ref;
            ref.refNFe_BA02 = h.chDoc.trimmed();
            DocReferenciado = tx2::LinhasNF(ref, TDocReferenciadoNF::Campos());
        }

        const TInformacoesNF cabecalho = MontaCabecalho(h);
        const QList<TProdutoNF> itens = MontaProdutos(h);
        vlOutro = itens.isEmpty() ? Currency() : std::max(itens.first().vOutro_I17a, Currency());

        AdicionaLinha(QStringLiteral("formato=tx2"), {}, {});
        AdicionaLinha(tx2::Incluir, {}, {});
        AdicionaLinha({}, {}, tx2::LinhasNF(cabecalho, TInformacoesNF::Campos()));
        if (!DocReferenciado.isEmpty())
            AdicionaLinha(QStringLiteral("INCLUIRPARTE=NREF"), QStringLiteral("SALVARPARTE=NREF"),
                          DocReferenciado);
        for (const TProdutoNF& p : itens)
            AdicionaLinha(tx2::IncluirItem, tx2::SalvarItem,
                          tx2::LinhasNF(p, TProdutoNF::Campos()));
        AdicionaLinha({}, {}, tx2::LinhasNF(MontaTotais(itens), TTotaisNF::Campos()));
        AdicionaLinha({}, {},
                      tx2::LinhasNF(MontaTransportadora(h, itens), TTransportadoraNF::Campos()));
        const bool semValor = FormaPagamento.toInt() == 90;
        AdicionaLinha(QStringLiteral("INCLUIRPARTE=YA"), QStringLiteral("SALVARPARTE=YA"),
                      {QStringLiteral("tPag_YA02=") + tx2::Preenche(FormaPagamento, 2),
                       QStringLiteral("vPag_YA03=") +
                               (semValor ? Currency() : ValorNota).toPlainString(2)});
        QStringList informacoes{QStringLiteral("infCpl_Z03=") +
                                tx2::Valor(TGeral::RemoveAcento(dsInfAdicionais))};
        informacoes << MontaResponsavelTecnico();
        AdicionaLinha({}, {}, informacoes);
        AdicionaLinha({}, {}, {tx2::Salvar});
        return tx2::Texto(NotaFiscal);
    } catch (const std::exception& e) {
        throw ivelo::Exception(ivelo::exceptionMessage(e));
    }
}

// ---------------------------------------------------------------- operations

bool TNFe::ValidarNFe(int idNotaFiscal) {
    idNFE = idNotaFiscal;
    try {
        QString resposta;
        TDialogMessage::ShowWaitMessage(QStringLiteral("Validando schema da NFe..."), [&] {
            const QString documento = MontaTX2();
            semTransacaoAberta();
            resposta = servicos().PostNuvem(QStringLiteral("nfe/valida"), Loja,
                                            {{QStringLiteral("Arquivo"), documento}});
        });
        if (resposta.contains(QLatin1String("Falha")) || resposta.contains(QLatin1String("Rejei")))
            throw ivelo::Exception(RetornaColunaCSV(resposta, 3));
        return true;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return false;
    }
}

QString TNFe::VisualizaNota(int idNotaFiscal) {
    idNFE = idNotaFiscal;
    try {
        const QString documento = MontaTX2();
        semTransacaoAberta();
        const QString resposta =
                servicos().PostNuvem(QStringLiteral("nfe/prever"), Loja,
                                     {{QStringLiteral("Arquivo"), documento},
                                      {QStringLiteral("Url"), QStringLiteral("1")}});
        if (resposta.contains(QLatin1String(".pdf"))) return resposta.trimmed();
        Coringa = QStringLiteral("Menssagem: Não foi possível gerar a pré-visualização!");
    } catch (const std::exception& e) {
        Coringa = QStringLiteral("Menssagem: ") + ivelo::exceptionMessage(e);
    }
    return {};
}

void TNFe::TX2ToXML(int idNotaFiscal) {
    idNFE = idNotaFiscal;
    try {
        const QString documento = MontaTX2();
        semTransacaoAberta();
        QString resposta = servicos().PostNuvem(QStringLiteral("nfe/exportaxml"), Loja,
                                                {{QStringLiteral("Arquivo"), documento},
                                                 {QStringLiteral("Converter"), QStringLiteral("1")},
                                                 {QStringLiteral("Assinado"), QStringLiteral("0")},
                                                 {QStringLiteral("Url"), QStringLiteral("1")}});
        if (!resposta.contains(QLatin1String(".xml")))
            throw ivelo::Exception(QStringLiteral("Não foi possível converter o tx2!"));
        static const QRegularExpression portaInterna(QStringLiteral(":18081"),
                                                     QRegularExpression::CaseInsensitiveOption);
        resposta.replace(portaInterna, QStringLiteral(":8081"));
        QDesktopServices::openUrl(QUrl(resposta.trimmed(), QUrl::StrictMode));
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
}

QString TNFe::EnviaNota() {
    const QString documento = MontaTX2();
    semTransacaoAberta();
    const QString resposta = servicos().PostNuvem(QStringLiteral("nfe/envia"), Loja,
                                                  {{QStringLiteral("Arquivo"), documento}});
    QString chave;
    if (resposta.contains(QLatin1String("EspdManNFeEnviadaJaExisteException"))) {
        chave = resposta.split(QLatin1Char('"')).value(1).trimmed();
    } else if (RespostaExcecao(resposta)) {
        throw ivelo::Exception(RetornaColunaCSV(resposta, 3));
    } else {
        chave = RetornaColunaCSV(resposta, 2);
    }
    const QString motivo = ConsultarNota(idNFE, chave);
    return motivo.trimmed().isEmpty() ? QStringLiteral("Erro ao consultar NFe!") : motivo;
}

bool TNFe::EmitirNFe(int idNotaFiscal) {
    idNFE = idNotaFiscal;
    TDialogMessage::ShowWaitMessage(QStringLiteral("Enviando NFe a SEFAZ ..."),
                                    [&] { Coringa = EnviaNota(); });
    return Coringa.contains(QLatin1String("Autorizad"));
}

QString TNFe::consulta(int idNotaFiscal, const Campos& filtro, bool exigeCancelamentoValido) {
    semTransacaoAberta();
    const QString resposta = servicos().GetNuvem(QStringLiteral("nfe/consulta"), Loja, filtro);
    if (resposta.contains(QLatin1String("Nenhum")))
        throw ivelo::Exception(QStringLiteral("Nenhum registro encontrado."));
    const QStringList f = CamposCSV(resposta);
    auto campo = [&](int n) { return f.value(n - 1).trimmed(); };
    // Every value of this call is set here, so nothing of an earlier consult
    // reaches this note; what the reply does not carry stays as stored.
    db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNFE_Situacao3"));
    sp.ParamByName(QStringLiteral("@idNFe")).Value = idNotaFiscal;
    sp.ParamByName(QStringLiteral("@cdNFE")).Value = campo(6);
    sp.ParamByName(QStringLiteral("@cdSerie")).Value = campo(7);
    auto data = [&](const QString& parametro, int n, bool exigeValida) {
        const QString t = campo(n);
        QVariant v;
        if (!t.isEmpty()) {
            const QDateTime d = LeDataHoraManager(t);
            if (d.isValid())
                v = d;
            else if (exigeValida)
                throw ivelo::Exception(
                        QStringLiteral("Data inválida na resposta do gerenciador: ") + t);
        }
        sp.ParamByName(parametro).Value = v;
    };
    data(QStringLiteral("@dtAutorizacao"), 8, false);
    data(QStringLiteral("@dtEmissao"), 9, false);
    data(QStringLiteral("@dtCancelamento"), 10, exigeCancelamentoValido);
    sp.ParamByName(QStringLiteral("@chNFE")).Value = campo(2);
    sp.ParamByName(QStringLiteral("@nmSituacaoNFE")).Value = campo(3);
    sp.ParamByName(QStringLiteral("@nnLote")).Value = campo(5);
    sp.ParamByName(QStringLiteral("@dsSituacao")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@dsIDNota")).Value = QVariant();
    sp.ExecProc();
    return campo(4);
}

QString TNFe::ConsultarNota(int idNotaFiscal, const QString& chNotaFiscal) {
    return consulta(idNotaFiscal,
                    {{QStringLiteral("Limite"), QStringLiteral("100")},
                     {QStringLiteral("filtro"), QStringLiteral("chave=") + chNotaFiscal.trimmed()},
                     {QStringLiteral("Campos"), CamposConsultaNFe}},
                    false);
}

QString TNFe::ConsultarNotaNumero(int idNotaFiscal, const QString& nnNotaFiscal,
                                  const QString& cdNotaFiscal) {
    return consulta(idNotaFiscal,
                    {{QStringLiteral("Limite"), QStringLiteral("100")},
                     {QStringLiteral("filtro"), QStringLiteral("nnf=") + nnNotaFiscal.trimmed()},
                     {QStringLiteral("codnf"), cdNotaFiscal.trimmed()},
                     {QStringLiteral("Campos"), CamposConsultaNFe},
                     {QStringLiteral("origem"), QStringLiteral("1")}},
                    true);
}

QString TNFe::ImprimirNota(const QString& chNotaFiscal, const QString& Documento) {
    Campos campos{{QStringLiteral("ChaveNota"), chNotaFiscal.trimmed()},
                  {QStringLiteral("URL"), QStringLiteral("1")}};
    if (!Documento.isEmpty()) campos.append({QStringLiteral("Documento"), Documento});
    semTransacaoAberta();
    const QString resposta = servicos().GetNuvem(QStringLiteral("nfe/imprime"), Loja, campos);
    if (resposta.contains(QLatin1String(".pdf"))) return resposta.trimmed();
    return RetornaColunaCSV(resposta, 3);
}

bool TNFe::ResolverNota(const QString& chNotaFiscal) {
    MontaTX2();
    semTransacaoAberta();
    const QString chave = chNotaFiscal.trimmed();
    const QString resposta = servicos().PostNuvem(QStringLiteral("nfe/resolve"), Loja,
                                                  {{QStringLiteral("ChaveNota"), chave}});
    if (RespostaExcecao(resposta)) throw ivelo::Exception(RetornaColunaCSV(resposta, 3));
    // Only an answer about this note counts as resolved; anything else (an
    // empty body, a page of another service) is not taken for success.
    if (chave.isEmpty() || !resposta.contains(chave))
        throw ivelo::Exception(QStringLiteral("Resposta não reconhecida do gerenciador fiscal: ") +
                               resposta.simplified().left(200));
    return true;
}

bool TNFe::CancelarNota(int idNotaFiscal, const QString& chNotaFiscal,
                        const QString& dsJustificativa) {
    idNFE = idNotaFiscal;
    MontaTX2();
    semTransacaoAberta();
    const QString resposta = servicos().PostNuvem(
            QStringLiteral("nfe/cancela"), Loja,
            {{QStringLiteral("ChaveNota"), chNotaFiscal.trimmed()},
             {QStringLiteral("Justificativa"),
              tx2::Valor(dsJustificativa).left(nfe::TamanhoMaximoJustificativaCancelamento)}});
    if (!resposta.contains(QLatin1String("Evento registrado e vinculado a NF-e")))
        throw ivelo::Exception(RetornaColunaCSV(resposta, 3));
    return true;
}

QString TNFe::MontaCartaCorrecao(int idNotaFiscal, const QString& Correcao, int& sequencia) {
    const db::ResultSet r =
            conexao().execute(QStringLiteral("SELECT chNFe, cdEstadoEmite, idLoja FROM ") +
                                      nfe::VisaoNFe() + QStringLiteral(" WHERE idNFe = :n"),
                              paramsNFe({{QStringLiteral("n"), idNotaFiscal}}));
    if (r.rowCount() == 0)
        throw ivelo::Exception(QStringLiteral("A nota %1 não foi encontrada.").arg(idNotaFiscal));
    if (r.cell(0, 2).isNull())
        throw ivelo::Exception(
                QStringLiteral("O emitente da nota %1 não é uma loja.").arg(idNotaFiscal));
    DadosLoja(r.cell(0, 2).toInt());
    sequencia = nfe::ProximaSequenciaCarta(conexao(), idNotaFiscal);
    const QDateTime agora = Local->DataServidor();
    const QStringList linhas{
            QStringLiteral("Documento=CCE"),
            QStringLiteral("ChaveNota=") + r.cell(0, 0).toString().trimmed(),
            QStringLiteral("dhEvento=") + agora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")),
            QStringLiteral("Orgao=") + r.cell(0, 1).toString().trimmed(),
            QStringLiteral("SeqEvento=") + QString::number(sequencia),
            QStringLiteral("Correcao=") + tx2::Valor(Correcao).left(nfe::TamanhoMaximoCorrecao),
            QStringLiteral("Lote=1")};
    return linhas.join(QLatin1Char('\r'));
}

QString TNFe::EnviarCartaCorrecao(int idNotaFiscal, const QString& Correcao) {
    int sequencia = 0;
    const QString evento = MontaCartaCorrecao(idNotaFiscal, Correcao, sequencia);
    semTransacaoAberta();
    const QString resposta = servicos().PostNuvem(QStringLiteral("nfe/envia"), Loja,
                                                  {{QStringLiteral("Arquivo"), evento}});
    const QString resultado = RespostaExcecao(resposta)
                                      ? RetornaColunaCSV(resposta, 4)
                                      : RetornaColunaCSV(resposta, 1) + QStringLiteral("\r\r") +
                                                RetornaColunaCSV(resposta, 5);
    if (resposta.contains(QLatin1String("AUTORIZADA"))) {
        db::StoredProc sp(m_conexao, QStringLiteral("SPIfisCartaCorrecao"));
        sp.ParamByName(QStringLiteral("@idNFe")).Value = idNotaFiscal;
        sp.ParamByName(QStringLiteral("@nnSequencia")).Value = sequencia;
        sp.ParamByName(QStringLiteral("@nnLote")).Value = 1;
        // What the letter said is what is recorded: the same cut as sent.
        sp.ParamByName(QStringLiteral("@dsCorrecao")).Value =
                tx2::Valor(Correcao).left(nfe::TamanhoMaximoCorrecao);
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    }
    return resultado;
}

QString TNFe::InutilizarFaixaNumeracao(const QString& nnSerie, const QString& nnNFIni,
                                       const QString& nnNFFim, const QString& Justificativa) {
    if (Loja.grupo.isEmpty() || Loja.cnpj.isEmpty())
        throw ivelo::Exception(QStringLiteral("Informe a loja da inutilização antes de enviá-la."));
    bool ok = false;
    const qint64 serie = nnSerie.trimmed().toLongLong(&ok);
    if (!ok) throw ivelo::Exception(QStringLiteral("Série inválida: ") + nnSerie);
    semTransacaoAberta();
    const QString ano = Local->DataServidor().toString(QStringLiteral("yy"));
    const QString resposta = servicos().PostNuvem(
            QStringLiteral("nfe/inutiliza"), Loja,
            {{QStringLiteral("Ano"), ano},
             {QStringLiteral("Serie"), QString::number(serie)},
             {QStringLiteral("NFIni"), nnNFIni.trimmed()},
             {QStringLiteral("NFFin"), nnNFFim.trimmed()},
             {QStringLiteral("Justificativa"),
              tx2::Valor(Justificativa).left(nfe::TamanhoMaximoJustificativaCancelamento)}});
    return RetornaColunaCSV(resposta, 3);
}

} // namespace manager
