/*
 * Builds the tx2 text of a consumer invoice from the rows of its sale, sends it to the fiscal
 * manager and records what the manager answers. MontaDocumento appends header, items, totals,
 * payments and technical contact to DocumentoFiscal, in that order, because the totals use sums
 * gathered while the items are written. EnviarNFCe posts that text, stores the key and ends in
 * ConsultarNota, which writes the status to the row; CancelarNota ends there too. The operations
 * work on the invoice in idNFC, share the shop data in m_loja and refuse to call the manager while
 * a transaction is open.
 */
#include "NFCe.h"
#include "core/AmbienteFiscal.h"
#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/Segredo.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QDesktopServices>
#include <QTimeZone>
#include <QUrl>

namespace manager {

// Local to this file (named: the build compiles several sources as one).
namespace documento_nfce {

// ConsultarNota reads the reply by position in this list, counted from 1: chave is 2, situacao 3,
// motivo 4, nnf 6 and the three dates 8 to 10. A column added in the middle or moved shifts what
// is stored.
const QString CamposConsulta = QStringLiteral(
        "codnf,chave,situacao,motivo,nlote,nnf,serie,dtautorizacao,dtemissao,dtcancelamento");
// Looked for as a substring of the reply to a sending. It marks an invoice the manager already
// holds, which EnviarNFCe treats as sent rather than as a failure.
const QString NotaJaExiste = QStringLiteral("EspdManNFCeNotaJaExisteException");
// The sole sign of success CancelarNota accepts. The comparison is exact, including case, so a
// reply worded otherwise is raised as an error.
const QString CancelamentoRegistrado = QStringLiteral("Evento registrado e vinculado a NF-e");

// One row per invoice. The inner joins make customer, address and CFOP mandatory: without one of
// them no row comes back and montaCabecalho stops. City codes and CRT are left joins, so a gap
// there arrives as null instead. COALESCE takes the first phone that is not null, fixed line
// first.
const QString SqlCabecalhoNFC =
        QStringLiteral("SELECT N.idNFC, N.cdSerie, N.cdNFC, N.dtEmissao, CF.dsCFOP, V.idLoja, "
                       "L.idEstado AS cdEstadoLoja, CL.cdCidade AS cdCidadeLoja, "
                       "       L.cdCNPJ, L.nmRazaoSocial, L.nmFantasia, L.nmLogradouro, "
                       "L.nnEndereco, L.nmBairro, L.nmCidade, L.sgEstado, L.cdCEP, "
                       "       L.cdTelefoneFixo, L.cdIE, CRT.cdCRT, P.flPessoaFisica, P.nmPessoa, "
                       "P.cdCPFCNPJ, P.nmRazaoSocial AS nmRazaoSocialCliente, "
                       "       E.nmLogradouro AS nmLogradouroCliente, P.nnEndereco AS "
                       "nnEnderecoCliente, E.nmBairro AS nmBairroCliente, "
                       "       CC.cdCidade AS cdCidadeCliente, E.nmCidade AS nmCidadeCliente, "
                       "E.sgEstado AS sgEstadoCliente, E.cdCEP AS cdCEPCliente, "
                       "       COALESCE(P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2) AS "
                       "cdTelefoneCliente, P.dsEmail AS dsEmailCliente "
                       "FROM fisNotaFiscalConsumidor N "
                       "INNER JOIN tbgVenda V ON V.idVenda = N.idVenda "
                       "INNER JOIN vwLoja L ON L.idLoja = V.idLoja "
                       "LEFT JOIN tbgCidade CL ON CL.idCidade = L.idCidade "
                       "LEFT JOIN fisCRT CRT ON CRT.idCRT = L.idCRT "
                       "INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                       "INNER JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                       "LEFT JOIN tbgCidade CC ON CC.idCidade = E.idCidade "
                       "INNER JOIN fisCFOP CF ON CF.idCFOP = N.idCFOP "
                       "INNER JOIN fisRemetenteCFOP R ON R.idRemetenteCFOP = CF.idRemetenteCFOP "
                       "WHERE N.idNFC = :n");

// One row per product of the sale. The tax codes are left joins on purpose of keeping the row: an
// unconfigured code reaches montaItens as null and raises an error, where an inner join would
// silently drop the product. Both CSOSN columns are read because the choice depends on the buyer.
// The ORDER BY keeps item numbers the same from one build to the next.
const QString SqlItensNFC = QStringLiteral(
        "SELECT VP.idVendaProduto, P.cdProduto, P.cdReferencia, P.dsProduto, P.NCM, P.sgUnidade, "
        "VP.qtProduto, VP.vlVenda, VP.vlDesconto, "
        "       O.cdOrigemMercadoria, V.flPessoaFisica, CF.cdCFOP, CPF.cdCSOSN AS cdCSOSNPF, "
        "CPJ.cdCSOSN AS cdCSOSNPJ, "
        "       PIS.cdCSTPIS, COF.cdCSTCOFINS, L.idEstado, L.sgEstado, L.cdCNPJMatriz, L.TokenIBPT "
        "FROM fisNotaFiscalConsumidor N "
        "INNER JOIN tbgVenda V ON V.idVenda = N.idVenda "
        "INNER JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda "
        "INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
        "INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto "
        "INNER JOIN vwLoja L ON L.idLoja = V.idLoja "
        "LEFT JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = P.idOrigemMercadoria "
        "INNER JOIN fisCFOP CF ON CF.idCFOP = N.idCFOP "
        "LEFT JOIN fisCSOSN CPF ON CPF.idCSOSN = CF.idCSOSNPF "
        "LEFT JOIN fisCSOSN CPJ ON CPJ.idCSOSN = CF.idCSOSNPJ "
        "LEFT JOIN fisCSTPIS PIS ON PIS.idCSTPIS = CF.idCSTPIS "
        "LEFT JOIN fisCSTCOFINS COF ON COF.idCSTCOFINS = CF.idCSTCOFINS "
        "WHERE N.idNFC = :n "
        "ORDER BY VP.idVendaProduto");

// One row per payment form used in the sale, not per instalment; qtParcela and vlParcela are
// multiplied in montaPagamentos. The type and the card brand are left joins, so either may be
// null.
const QString SqlPagamentosNFC =
        QStringLiteral("SELECT T.cdTipoForma, F.dsFormaPagamento, F.idTipoVenda, FP.qtParcela, "
                       "FP.vlParcela, B.cdBandeira "
                       "FROM fisNotaFiscalConsumidor N "
                       "INNER JOIN tbgVendaFormaPagamento FP ON FP.idVenda = N.idVenda "
                       "INNER JOIN finFormaPagamento F ON F.idFormaPagamento = FP.idFormaPagamento "
                       "LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = F.idTipoForma "
                       "LEFT JOIN finBandeira B ON B.idBandeira = F.idBandeira "
                       "WHERE N.idNFC = :n "
                       "ORDER BY FP.idVendaFormaPagamento");

// The software house named in every document and the developer to contact.
const QString SqlResponsavelNFC = QStringLiteral(
        "SELECT J.cdCNPJ, D.nmPessoa AS nmDesenvolvedor, D.dsEmail AS dsEmailDesenvolvedor "
        "FROM tbgPropriedades PR "
        "INNER JOIN tbgPessoaJuridica J ON J.idPessoa = PR.idSoftwareHouse "
        "LEFT JOIN tbgPessoa D ON D.idPessoa = PR.idDesenvolvedor "
        "ORDER BY PR.idPropriedades LIMIT 1");

QString texto(const db::Query& q, const QString& campo) {
    return q.FieldByName(campo).AsString().trimmed();
}

// An integer column as its decimal text; empty when null.
QString inteiro(const db::Query& q, const QString& campo) {
    // Null gives an empty text rather than "0", so a missing code is not confused with a code of
    // zero.
    const db::Field f = q.FieldByName(campo);
    return f.IsNull() ? QString() : QString::number(f.AsLargeInt());
}

// A code stored as text ("049", "49") read as the number it is; -1 when none.
int codigo(const db::Query& q, const QString& campo) {
    // toInt reads base 10, so "049" and "49" both give 49. An empty or non-numeric text gives -1,
    // which is in none of the accepted lists below and so stops the document.
    bool ok = false;
    const int v = texto(q, campo).toInt(&ok);
    return ok ? v : -1;
}

// Column 3 of an error reply carries the text shown to the user. Sending, consulting and
// cancelling build their errors here.
ivelo::Exception erroManager(const QString& resposta) {
    return ivelo::Exception(RetornaColunaCSV(resposta, 3));
}

} // namespace documento_nfce

using namespace documento_nfce;

int AmbienteNFCe() { return AmbienteFiscal::NFCe(); }
int AmbienteNFe() { return AmbienteFiscal::NFe(); }

// These three lists are closed: another code, or the -1 of codigo, is refused. They go with what
// montaItens writes, no ICMS amount and zero bases, rates and amounts for PIS and COFINS, so
// accepting a further code may also need amounts there and in the totals.
bool CSOSNAceito(int csosn) { return csosn == 102 || csosn == 103 || csosn == 300 || csosn == 400; }
bool CSTPISAceito(int cst) { return cst == 49 || cst == 65 || cst == 98 || cst == 99; }
bool CSTCOFINSAceito(int cst) { return cst == 49 || cst == 98 || cst == 99; }

// Writes the date's own clock time followed by the zone's offset; the time is not converted to
// UTC. The offset is asked for that date and not for now, so daylight saving follows the document.
// With -10800 seconds, 14:30 on 15 March 2024 gives "2024-03-15T14:30:00-03:00".
QString DataHoraUTC(const QDateTime& data) {
    const int segundos = QTimeZone::systemTimeZone().offsetFromUtc(data);
    // The sign is taken off here and written separately, so that -3 hours pads to "-03" and not to
    // "-3".
    const int horas = std::abs(segundos) / 3600;
    return data.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (segundos < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QString::number(horas).rightJustified(2, QLatin1Char('0')) + QStringLiteral(":00");
}

// Reads a date of the manager's reply. An empty text or one in no known format gives an invalid
// QDateTime, not an error; ConsultarNota stores that as null.
QDateTime LeDataHoraManager(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    // fromString needs the whole text to fit the format, so "15/03/2024 14:30" fails the first,
    // and the second reads it with zero seconds. A date alone becomes midnight.
    for (const char* formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (d.isValid()) return d;
    }
    return {};
}

// Passes no services, which leaves their configuration to be read at the first call to the
// manager.
TNFCe::TNFCe() : TNFCe(DM->ADOConnection1, std::nullopt) {}

// The tax query and the browser are reached through members that hold callables, set here to the
// real ones. Code that replaces them changes what montaItens and PreverDANFE call.
TNFCe::TNFCe(db::Connection* conexao, std::optional<Servicos> servicos)
    : ConsultaIBPT([](const ibpt::ProdutoIBPT& p) { return ibpt::Consulta(p); }),
      AbreNavegador([](const QString& endereco) { QDesktopServices::openUrl(QUrl(endereco)); }),
      m_conexao(conexao),
      m_servicos(std::move(servicos)) {}

// Loaded on first use and kept for the life of the object; services given to the constructor are
// used as they are. A configuration changed later is not seen by an object that has already made a
// call.
const Servicos& TNFCe::servicos() {
    if (!m_servicos) m_servicos = Servicos::Configurados(conexao());
    return *m_servicos;
}

// Called before every request made here. A remote answer can take long, and an open transaction
// would hold its locks all that while. It throws std::logic_error because the mistake is in the
// calling code, not in the user's data.
void TNFCe::semTransacaoAberta() const {
    if (conexao().InTransaction() > 0)
        throw std::logic_error("chamada ao gerenciador fiscal com uma transação aberta");
}

// The shop is that of the sale, since the query takes idLoja from tbgVenda. A null result means
// that no invoice with this id is joined to a sale.
int TNFCe::lojaDaNota() {
    db::Params p;
    p.ParamByName(QStringLiteral("n")).Value = idNFC;
    const QVariant loja = conexao().scalar(
            QStringLiteral("SELECT V.idLoja FROM fisNotaFiscalConsumidor N INNER JOIN tbgVenda V "
                           "ON V.idVenda = N.idVenda WHERE N.idNFC = :n"),
            p);
    if (loja.isNull())
        throw ivelo::Exception(QStringLiteral("NFC-e %1 não encontrada.").arg(idNFC));
    return loja.toInt();
}

// Returns true or throws; there is no false result. It serves the operations that build no
// document, as montaCabecalho loads the shop by itself.
bool TNFCe::MontaDadosLoja() {
    m_loja = LeLojaManager(conexao(), lojaDaNota());
    return true;
}

// ------------------------------------------------------------- document

void TNFCe::adicionaCampo(const QString& chave, const QString& valor) {
    // A field for which LinhaTexto gives an empty line is left out of the document altogether.
    const QString linha = tx2::LinhaTexto(chave, valor);
    if (!linha.isEmpty()) DocumentoFiscal << linha;
}

// Unlike the text overload, this one writes its line whatever the value, zero included. The totals
// rely on that; a caller that wants a zero left out must test it first, as montaItens does with
// the discount.
void TNFCe::adicionaCampo(const QString& chave, Currency valor, int decimais) {
    DocumentoFiscal << chave + QLatin1Char('=') + valor.toPlainString(decimais);
}

// Builds the whole document from the database and returns its text. It can throw midway and leave
// DocumentoFiscal partly filled, which the next build clears. With the on-line tax query in use it
// also makes remote calls, so it must then run outside a transaction.
QString TNFCe::MontaDocumento() {
    // Everything the build accumulates is reset first: a preview followed by a sending on the same
    // object would otherwise repeat the lines and double the sums.
    DocumentoFiscal.clear();
    vlTotalNacional = vlTotalEstadual = vlTotalMunicipal = Currency();
    m_vlProdutos = m_vlDescontos = Currency();
    m_fonteIBPT.clear();
    m_login = Local->nmLogin;

    DocumentoFiscal << tx2::Incluir;
    adicionaCampo(QStringLiteral("formato"), QStringLiteral("tx2"));
    adicionaCampo(QStringLiteral("numlote"), QStringLiteral("1"));
    montaCabecalho();
    montaItens();

    // Totals: no tax of these documents is levied on the invoice itself.
    const Currency zero;
    // Fixes two decimals for every total, so that the list below reads as field and value.
    const auto total = [&](const char* chave, Currency v) {
        adicionaCampo(QString::fromLatin1(chave), v, 2);
    };
    total("vBC_W03", zero);
    total("vICMS_W04", zero);
    total("vICMSDeson_W04a", zero);
    total("vFCP_W04h", zero);
    total("vBCST_W05", zero);
    total("vST_W06", zero);
    total("vFCPST_W06a", zero);
    total("vFCPSTRet_W06b", zero);
    // Gross value of the items, before discounts, as summed by montaItens.
    total("vProd_W07", m_vlProdutos);
    total("vFrete_W08", zero);
    total("vSeg_W09", zero);
    total("vDesc_W10", m_vlDescontos);
    total("vII_W11", zero);
    total("vIPI_W12", zero);
    total("vIPIDevol_W12a", zero);
    total("vPIS_W13", zero);
    total("vCOFINS_W14", zero);
    total("vOutro_W15", zero);
    // Approximate taxes are information for the buyer and do not enter the invoice total. With
    // products of 100.00, discounts of 10.00 and taxes of 13.00, 18.00 and 0.00, vTotTrib is 31.00
    // and vNF is 90.00.
    total("vTotTrib_W16a", vlTotalNacional + vlTotalEstadual + vlTotalMunicipal);
    total("vNF_W16", m_vlProdutos - m_vlDescontos);
    adicionaCampo(QStringLiteral("modFrete_X02"), QStringLiteral("9"));

    montaPagamentos();
    montaResponsavel();

    TributosAproximados t;
    t.federal = vlTotalNacional;
    t.estadual = vlTotalEstadual;
    t.municipal = vlTotalMunicipal;
    // m_fonteIBPT is filled only by on-line queries. If no item was queried, the table is named as
    // the source; if some were, the source given by the last of them is named.
    adicionaCampo(QStringLiteral("infCpl_Z03"),
                  InformacaoComplementar(
                          t, m_fonteIBPT.isEmpty() ? ibpt::FonteTabela() : m_fonteIBPT, m_login));
    DocumentoFiscal << tx2::Salvar;
    return tx2::Texto(DocumentoFiscal);
}

void TNFCe::montaCabecalho() {
    db::Query q(m_conexao);
    q.SQL.setText(SqlCabecalhoNFC);
    q.ParamByName(QStringLiteral("n")).Value = idNFC;
    q.Open();
    // Zero rows means the invoice does not exist or one of the query's inner joins found nothing.
    if (q.RecordCount() != 1) throw ivelo::Exception(QStringLiteral("Erro ao montar o cabeçalho"));
    // Reloaded on each build, which is why EnviarNFCe and PreverDANFE can use *m_loja right after
    // MontaDocumento without testing it.
    m_loja = LeLojaManager(conexao(), q.FieldByName(QStringLiteral("idLoja")).AsInteger());

    QDateTime emissao = q.FieldByName(QStringLiteral("dtEmissao")).AsDateTime();
    // An invoice without an issue date is sent with the server's time, not with the workstation's
    // clock.
    if (!emissao.isValid()) emissao = Local->DataServidor();

    adicionaCampo(QStringLiteral("versao_A02"), QStringLiteral("4.00"));
    adicionaCampo(QStringLiteral("cUF_B02"), inteiro(q, QStringLiteral("cdEstadoLoja")));
    adicionaCampo(QStringLiteral("cNF_B03"), QString::number(idNFC));
    adicionaCampo(QStringLiteral("natOp_B04"), texto(q, QStringLiteral("dsCFOP")));
    adicionaCampo(QStringLiteral("mod_B06"), QStringLiteral("65"));
    adicionaCampo(QStringLiteral("serie_B07"), texto(q, QStringLiteral("cdSerie")));
    adicionaCampo(QStringLiteral("nNF_B08"), texto(q, QStringLiteral("cdNFC")));
    adicionaCampo(QStringLiteral("dhEmi_B09"), DataHoraUTC(emissao));
    adicionaCampo(QStringLiteral("tpNF_B11"), QStringLiteral("1"));
    adicionaCampo(QStringLiteral("idDest_B11a"), QStringLiteral("1"));
    // The city codes come from left joins and may be null, so they are checked before the first
    // field that uses one is written.
    tx2::ExigeCodigoMunicipio(q.FieldByName(QStringLiteral("cdCidadeLoja")).AsLargeInt(),
                              texto(q, QStringLiteral("nmCidade")));
    // The customer's address is optional on an NFC-e; a city given must carry its code.
    if (!texto(q, QStringLiteral("nmCidadeCliente")).isEmpty())
        tx2::ExigeCodigoMunicipio(q.FieldByName(QStringLiteral("cdCidadeCliente")).AsLargeInt(),
                                  texto(q, QStringLiteral("nmCidadeCliente")));
    adicionaCampo(QStringLiteral("cMunFG_B12"), inteiro(q, QStringLiteral("cdCidadeLoja")));
    adicionaCampo(QStringLiteral("tpImp_B21"), QStringLiteral("4"));
    adicionaCampo(QStringLiteral("tpEmis_B22"), QStringLiteral("1"));
    adicionaCampo(QStringLiteral("tpAmb_B24"), QString::number(AmbienteNFCe()));
    adicionaCampo(QStringLiteral("finNFe_B25"), QStringLiteral("1"));
    adicionaCampo(QStringLiteral("indFinal_B25a"), QStringLiteral("1"));
    adicionaCampo(QStringLiteral("indPres_B25b"), QStringLiteral("1"));
    adicionaCampo(QStringLiteral("procEmi_B26"), QStringLiteral("0"));
    adicionaCampo(QStringLiteral("verProc_B27"),
                  Local->Sistema + QStringLiteral(" - ") + Local->Versao);

    adicionaCampo(QStringLiteral("CNPJ_C02"), texto(q, QStringLiteral("cdCNPJ")));
    adicionaCampo(QStringLiteral("xNome_C03"), texto(q, QStringLiteral("nmRazaoSocial")));
    adicionaCampo(QStringLiteral("xFant_C04"), texto(q, QStringLiteral("nmFantasia")));
    adicionaCampo(QStringLiteral("xLgr_C06"), texto(q, QStringLiteral("nmLogradouro")));
    adicionaCampo(QStringLiteral("nro_C07"), texto(q, QStringLiteral("nnEndereco")));
    adicionaCampo(QStringLiteral("xBairro_C09"), texto(q, QStringLiteral("nmBairro")));
    adicionaCampo(QStringLiteral("cMun_C10"), inteiro(q, QStringLiteral("cdCidadeLoja")));
    adicionaCampo(QStringLiteral("xMun_C11"), texto(q, QStringLiteral("nmCidade")));
    adicionaCampo(QStringLiteral("UF_C12"), texto(q, QStringLiteral("sgEstado")));
    adicionaCampo(QStringLiteral("CEP_C13"), texto(q, QStringLiteral("cdCEP")));
    adicionaCampo(QStringLiteral("cPais_C14"), QStringLiteral("1058"));
    adicionaCampo(QStringLiteral("xPais_C15"), QStringLiteral("BRASIL"));
    adicionaCampo(QStringLiteral("fone_C16"), texto(q, QStringLiteral("cdTelefoneFixo")));
    adicionaCampo(QStringLiteral("IE_C17"), texto(q, QStringLiteral("cdIE")));
    adicionaCampo(QStringLiteral("CRT_C21"), inteiro(q, QStringLiteral("cdCRT")));

    // cdCPFCNPJ holds either kind of number, and this flag decides both the field it goes to and
    // which name goes with it. The flag here is that of the customer's record; montaItens reads
    // the one of the sale.
    if (q.FieldByName(QStringLiteral("flPessoaFisica")).AsInteger() == 1) {
        adicionaCampo(QStringLiteral("CPF_E03"), texto(q, QStringLiteral("cdCPFCNPJ")));
        adicionaCampo(QStringLiteral("xNome_E04"), texto(q, QStringLiteral("nmPessoa")));
    } else {
        adicionaCampo(QStringLiteral("CNPJ_E02"), texto(q, QStringLiteral("cdCPFCNPJ")));
        adicionaCampo(QStringLiteral("xNome_E04"),
                      texto(q, QStringLiteral("nmRazaoSocialCliente")));
    }
    adicionaCampo(QStringLiteral("xLgr_E06"), texto(q, QStringLiteral("nmLogradouroCliente")));
    adicionaCampo(QStringLiteral("nro_E07"), texto(q, QStringLiteral("nnEnderecoCliente")));
    adicionaCampo(QStringLiteral("xBairro_E09"), texto(q, QStringLiteral("nmBairroCliente")));
    adicionaCampo(QStringLiteral("cMun_E10"), inteiro(q, QStringLiteral("cdCidadeCliente")));
    adicionaCampo(QStringLiteral("xMun_E11"), texto(q, QStringLiteral("nmCidadeCliente")));
    adicionaCampo(QStringLiteral("UF_E12"), texto(q, QStringLiteral("sgEstadoCliente")));
    const QString cep = texto(q, QStringLiteral("cdCEPCliente"));
    // A postal code that does not pass the check is left out and the document goes on, in contrast
    // to the city code above.
    if (Local->VerificarCEP(cep, false)) adicionaCampo(QStringLiteral("CEP_E13"), cep);
    adicionaCampo(QStringLiteral("cPais_E14"), QStringLiteral("1058"));
    adicionaCampo(QStringLiteral("xPais_E15"), QStringLiteral("BRASIL"));
    adicionaCampo(QStringLiteral("fone_E16"), texto(q, QStringLiteral("cdTelefoneCliente")));
    adicionaCampo(QStringLiteral("indIEDest_E16A"), QStringLiteral("9"));
    adicionaCampo(QStringLiteral("email_E19"), texto(q, QStringLiteral("dsEmailCliente")));
}

// Writes one block per product and adds each to the sums that MontaDocumento turns into totals. An
// error in any item stops the whole document, so no invoice goes out with a product missing.
void TNFCe::montaItens() {
    db::Query q(m_conexao);
    q.SQL.setText(SqlItensNFC);
    q.ParamByName(QStringLiteral("n")).Value = idNFC;
    q.Open();
    if (q.IsEmpty()) throw ivelo::Exception(QStringLiteral("Erro ao listar produtos"));
    // Asked once, so that the setting is the same for all the items of a document.
    const bool onLine = ibpt::ConsultaOnLine(conexao());

    int numero = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        // The buyer's kind selects which of the CFOP's two CSOSN codes applies to the item.
        const bool fisica = q.FieldByName(QStringLiteral("flPessoaFisica")).AsInteger() == 1;
        const int csosn =
                codigo(q, fisica ? QStringLiteral("cdCSOSNPF") : QStringLiteral("cdCSOSNPJ"));
        // The three codes are tested before the tax query, so a wrong setup fails without spending
        // a remote call on this item.
        if (!CSOSNAceito(csosn))
            throw ivelo::Exception(QStringLiteral("Erro: CST do ICMS não configurado"));
        const int pis = codigo(q, QStringLiteral("cdCSTPIS"));
        if (!CSTPISAceito(pis))
            throw ivelo::Exception(QStringLiteral("Erro: CST do PIS não configurado"));
        const int cofins = codigo(q, QStringLiteral("cdCSTCOFINS"));
        if (!CSTCOFINSAceito(cofins))
            throw ivelo::Exception(QStringLiteral("Erro: CST do COFINS não configurado"));

        // The quantity is a whole number and the product stays in Currency, without floating
        // point: 3 units at 19.90 give 59.70. The discount belongs to the whole line and is not
        // multiplied: with 5.00, this item adds 59.70 to the products and 5.00 to the discounts.
        const int64_t qt = q.FieldByName(QStringLiteral("qtProduto")).AsLargeInt();
        const Currency unitario = q.FieldByName(QStringLiteral("vlVenda")).AsCurrency();
        const Currency desconto = q.FieldByName(QStringLiteral("vlDesconto")).AsCurrency();
        const Currency vlProduto = unitario * qt;
        const QString ncm = texto(q, QStringLiteral("NCM"));

        // On line only where the company has a token; otherwise, and with
        // the switch off, the item is estimated from the table: an item is
        // never left out of the document for want of a token.
        ibpt::TImpIBPT imposto;
        const QVariant token = q.FieldByName(QStringLiteral("TokenIBPT")).Value();
        if (onLine && !token.isNull()) {
            // The member can be empty; testing it gives the tax module's own error instead of
            // std::bad_function_call.
            if (!ConsultaIBPT) throw ibpt::ErroIBPT();
            ibpt::ProdutoIBPT pedido;
            pedido.token = Segredo::Abre(token);
            pedido.cnpj = texto(q, QStringLiteral("cdCNPJMatriz"));
            pedido.codigo = texto(q, QStringLiteral("cdProduto"));
            // The gross value, before the discount. The table estimate below receives the same
            // amount, so both ways start from the same base.
            pedido.valor = vlProduto;
            pedido.descricao = texto(q, QStringLiteral("dsProduto"));
            pedido.uf = texto(q, QStringLiteral("sgEstado"));
            pedido.ncm = ncm;
            // Tested here as well as before the sending, because this request is made in the
            // middle of the build, once for each item queried.
            semTransacaoAberta();
            imposto = ConsultaIBPT(pedido);
            m_fonteIBPT = imposto.Fonte;
        } else {
            imposto = ibpt::EstimaPelaTabela(conexao(), ncm,
                                             q.FieldByName(QStringLiteral("idEstado")).AsInteger(),
                                             vlProduto);
        }
        // Summed whichever way the tax was obtained, so a document may mix queried and estimated
        // items.
        vlTotalNacional += imposto.vlNacional;
        vlTotalEstadual += imposto.vlEstadual;
        vlTotalMunicipal += imposto.vlMunicipal;
        m_vlProdutos += vlProduto;
        m_vlDescontos += desconto;

        // Opens the item; the fields up to SalvarItem belong to it. A field added for an item must
        // stay between the two.
        DocumentoFiscal << tx2::IncluirItem;
        adicionaCampo(QStringLiteral("nItem_H02"), QString::number(++numero));
        adicionaCampo(QStringLiteral("cProd_I02"), texto(q, QStringLiteral("cdReferencia")));
        adicionaCampo(QStringLiteral("cEAN_I03"), QStringLiteral("SEM GTIN"));
        adicionaCampo(QStringLiteral("xProd_I04"), texto(q, QStringLiteral("dsProduto")).toUpper());
        adicionaCampo(QStringLiteral("NCM_I05"), ncm);
        adicionaCampo(QStringLiteral("CFOP_I08"),
                      QString::number(texto(q, QStringLiteral("cdCFOP")).toInt()));
        adicionaCampo(QStringLiteral("uCom_I09"), texto(q, QStringLiteral("sgUnidade")));
        adicionaCampo(QStringLiteral("qCom_I10"), Currency::fromInt(qt), 4);
        adicionaCampo(QStringLiteral("vUnCom_I10a"), unitario, 2);
        adicionaCampo(QStringLiteral("vProd_I11"), vlProduto, 2);
        adicionaCampo(QStringLiteral("cEANTrib_I12"), QStringLiteral("SEM GTIN"));
        adicionaCampo(QStringLiteral("uTrib_I13"), texto(q, QStringLiteral("sgUnidade")));
        adicionaCampo(QStringLiteral("qTrib_I14"), Currency::fromInt(qt), 4);
        adicionaCampo(QStringLiteral("vUnTrib_I14a"), unitario, 2);
        // The field appears only when there is a discount, since this overload would also write a
        // zero.
        if (desconto > Currency()) adicionaCampo(QStringLiteral("vDesc_I17"), desconto, 2);
        adicionaCampo(QStringLiteral("indTot_I17b"), QStringLiteral("1"));
        adicionaCampo(QStringLiteral("vTotTrib_M02"),
                      imposto.vlNacional + imposto.vlEstadual + imposto.vlMunicipal, 2);
        adicionaCampo(QStringLiteral("orig_N11"), texto(q, QStringLiteral("cdOrigemMercadoria")));
        adicionaCampo(QStringLiteral("CSOSN_N12a"), QString::number(csosn));
        adicionaCampo(QStringLiteral("CST_Q06"),
                      QString::number(pis).rightJustified(2, QLatin1Char('0')));
        // PIS and COFINS go out with zero base, rate and amount, in step with the zero vPIS_W13
        // and vCOFINS_W14 of the totals.
        adicionaCampo(QStringLiteral("vBC_Q07"), Currency(), 2);
        adicionaCampo(QStringLiteral("pPIS_Q08"), Currency(), 2);
        adicionaCampo(QStringLiteral("vPIS_Q09"), Currency(), 2);
        adicionaCampo(QStringLiteral("CST_S06"),
                      QString::number(cofins).rightJustified(2, QLatin1Char('0')));
        adicionaCampo(QStringLiteral("vBC_S07"), Currency(), 2);
        adicionaCampo(QStringLiteral("pCOFINS_S08"), Currency(), 2);
        adicionaCampo(QStringLiteral("vCOFINS_S11"), Currency(), 2);
        DocumentoFiscal << tx2::SalvarItem;
    }
}

void TNFCe::montaPagamentos() {
    db::Query q(m_conexao);
    q.SQL.setText(SqlPagamentosNFC);
    q.ParamByName(QStringLiteral("n")).Value = idNFC;
    q.Open();
    // A sale without payment rows stops the document instead of sending one with no payment group.
    if (q.IsEmpty()) throw ivelo::Exception(QStringLiteral("Erro ao listar formas de pagamento"));
    for (q.First(); !q.Eof(); q.Next()) {
        const QString tipo = texto(q, QStringLiteral("cdTipoForma"));
        // INCLUIRPARTE and SALVARPARTE enclose one payment; the fields between them belong to it.
        adicionaCampo(QStringLiteral("INCLUIRPARTE"), QStringLiteral("YA"));
        adicionaCampo(QStringLiteral("tPag_YA02"), tipo);
        // Type 99 also carries the description registered for the form; for the other types the
        // code stands alone.
        if (tipo == QLatin1String("99"))
            adicionaCampo(QStringLiteral("xPag_YA02a"),
                          texto(q, QStringLiteral("dsFormaPagamento")));
        // The instalments of a form go as one amount: 3 of 50.00 are written as 150.00.
        adicionaCampo(QStringLiteral("vPag_YA03"),
                      q.FieldByName(QStringLiteral("vlParcela")).AsCurrency() *
                              static_cast<int64_t>(
                                      q.FieldByName(QStringLiteral("qtParcela")).AsLargeInt()),
                      2);
        if (q.FieldByName(QStringLiteral("idTipoVenda")).AsInteger() == 2) {
            adicionaCampo(QStringLiteral("tpIntegra_YA04a"), QStringLiteral("2"));
            adicionaCampo(QStringLiteral("tBand_YA06"), texto(q, QStringLiteral("cdBandeira")));
        }
        adicionaCampo(QStringLiteral("SALVARPARTE"), QStringLiteral("YA"));
    }
}

void TNFCe::montaResponsavel() {
    db::Query q(m_conexao);
    q.SQL.setText(SqlResponsavelNFC);
    q.Open();
    // The query returns at most one row. The company comes through an inner join and is required,
    // while the developer is a left join and may be null.
    if (q.IsEmpty()) throw ivelo::Exception(QStringLiteral("Erro ao montar responsável técnico"));
    adicionaCampo(QStringLiteral("CNPJ_ZD02"), texto(q, QStringLiteral("cdCNPJ")));
    adicionaCampo(QStringLiteral("xContato_ZD04"), texto(q, QStringLiteral("nmDesenvolvedor")));
    adicionaCampo(QStringLiteral("email_ZD05"), texto(q, QStringLiteral("dsEmailDesenvolvedor")));
    // The contact's phone comes from the build settings, unlike the other three fields, which come
    // from the database.
    adicionaCampo(QStringLiteral("fone_ZD06"), BuildSettings::value(ChaveFoneResponsavel));
}

// ------------------------------------------------------------ operations

bool TNFCe::EnviarNFCe() {
    QString documento;
    try {
        // Whatever fails in the build reaches the caller as an ivelo::Exception with the same
        // message. At this point nothing has been sent and no key stored.
        documento = MontaDocumento();
    } catch (const std::exception& e) {
        throw ivelo::Exception(ivelo::exceptionMessage(e));
    }
    semTransacaoAberta();
    const QString resposta = servicos().PostNuvem(QStringLiteral("nfce/envia"), *m_loja,
                                                  {{QStringLiteral("Arquivo"), documento}});
    QString chave;
    // Tested before the general error check, so that an invoice already held by the manager
    // continues with its key. section() with 1, 1 returns what lies between the first two quotes:
    // from 'Nota "123" existe' it takes 123. Without quotes the key is empty and is refused below.
    if (resposta.contains(NotaJaExiste)) {
        // Sent before (its answer was lost): the manager names the key between quotes.
        chave = resposta.section(QLatin1Char('"'), 1, 1).trimmed();
    } else {
        if (RespostaExcecao(resposta)) throw erroManager(resposta);
        // A reply of one field has no key (the last field is no stand-in for it).
        chave = CamposCSV(resposta).value(1);
    }
    // An empty key would consult every note of the shop and store the first.
    if (chave.isEmpty())
        throw ivelo::Exception(
                QStringLiteral("O gerenciador fiscal não informou a chave da NFC-e: ") +
                resposta.simplified());

    // The key is stored before the consultation: if that fails, the row already has what is needed
    // to consult again.
    db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNFC_Chave"));
    sp.ParamByName(QStringLiteral("@idNFC")).Value = idNFC;
    sp.ParamByName(QStringLiteral("@chNFC")).Value = chave.left(50);
    sp.ExecProc();

    // The result says whether the manager gave a reason text, not which status the invoice has;
    // the status is stored by ConsultarNota.
    return !ConsultarNota(chave).trimmed().isEmpty();
}

// Asks the manager for the invoice with this key, stores the answer in the row of idNFC and shows
// it to the user. The key and idNFC must belong to the same invoice, because the update goes by
// idNFC alone. Returns the reason text.
QString TNFCe::ConsultarNota(const QString& chNotaFiscal) {
    if (!m_loja) MontaDadosLoja();
    semTransacaoAberta();
    const QString resposta = servicos().GetNuvem(
            QStringLiteral("nfce/consulta"), *m_loja,
            {{QStringLiteral("Limite"), QStringLiteral("100")},
             {QStringLiteral("filtro"), QStringLiteral("chave=") + chNotaFiscal.trimmed()},
             {QStringLiteral("Campos"), CamposConsulta}});
    // Looked for before the general error check, so that a key the manager does not know gets this
    // plain message.
    if (resposta.contains(QLatin1String("Nenhum")))
        throw ivelo::Exception(QStringLiteral("Nenhum registro encontrado."));
    if (RespostaExcecao(resposta)) throw erroManager(resposta);
    // A field the reply does not carry is empty: a short line must not put
    // its last field (the reason) in the number's or a date's place.
    const QStringList campos = CamposCSV(resposta);
    // Counts from 1 like the positions of CamposConsulta: campo(6) reads index 5. value() gives an
    // empty text past the end, so a short reply needs no size test.
    const auto campo = [&](int n) { return campos.value(n - 1); };
    // An invalid date becomes a null parameter, as with dtcancelamento in an invoice that was not
    // cancelled.
    const auto data = [](const QString& t) {
        const QDateTime d = LeDataHoraManager(t);
        return d.isValid() ? QVariant(d) : QVariant();
    };

    // The consultation names no number of ours: the row keeps the one it was
    // sent with unless the manager gives one.
    db::Params p;
    p.ParamByName(QStringLiteral("n")).Value = idNFC;
    const QString numero =
            campo(6).isEmpty()
                    ? conexao()
                              .scalar(QStringLiteral("SELECT cdNFC FROM fisNotaFiscalConsumidor "
                                                     "WHERE idNFC = :n"),
                                      p)
                              .toString()
                    : campo(6);
    db::StoredProc sp(m_conexao, QStringLiteral("SPUfisNFC_Situacao"));
    sp.ParamByName(QStringLiteral("@idNFC")).Value = idNFC;
    sp.ParamByName(QStringLiteral("@cdNFC")).Value =
            numero.isEmpty() ? QVariant() : QVariant(numero);
    sp.ParamByName(QStringLiteral("@chNFC")).Value =
            campo(2).isEmpty() ? QVariant() : QVariant(campo(2).left(50));
    // Status and reason are cut to fixed lengths and passed even when empty, while a missing key
    // or number goes as null.
    sp.ParamByName(QStringLiteral("@nmSituacao")).Value = campo(3).left(100);
    sp.ParamByName(QStringLiteral("@dsMotivoStatus")).Value = campo(4).left(250);
    sp.ParamByName(QStringLiteral("@dtAutorizacao")).Value = data(campo(8));
    sp.ParamByName(QStringLiteral("@dtEmissao")).Value = data(campo(9));
    sp.ParamByName(QStringLiteral("@dtCancelamento")).Value = data(campo(10));
    sp.ExecProc();
    // Checked before the message below, so the user is not shown a status that found no row to be
    // stored in.
    sp.ExigeSucesso(QStringLiteral("A situação da NFC-e não foi gravada: NFC-e %1 não encontrada.")
                            .arg(idNFC));

    // The message comes up on every successful consultation, and so also at the end of a sending
    // or a cancellation.
    Local->MSG_OK(campo(3) + QStringLiteral("\r") + campo(4));
    return campo(4);
}

// Returns true or throws. Storing the cancellation is left to the consultation that follows, so
// the row takes the manager's status and date rather than ones assumed here.
bool TNFCe::CancelarNota(const QString& chNotaFiscal, const QString& dsJustificativa) {
    if (!m_loja) MontaDadosLoja();
    semTransacaoAberta();
    const QString resposta =
            servicos().PostNuvem(QStringLiteral("nfce/cancela"), *m_loja,
                                 {{QStringLiteral("ChaveNota"), chNotaFiscal.trimmed()},
                                  {QStringLiteral("Justificativa"), dsJustificativa}});
    if (!resposta.contains(CancelamentoRegistrado)) throw erroManager(resposta);
    // If this throws, the manager has already registered the cancellation and only the local row
    // is behind; consulting the key again brings it up to date.
    ConsultarNota(chNotaFiscal);
    return true;
}

// Returns one of two things through the same string: the trimmed reply when it contains ".pdf", or
// else the message in column 3. The caller has to tell them apart.
QString TNFCe::ImprimirNota(const QString& chNotaFiscal) {
    if (!m_loja) MontaDadosLoja();
    semTransacaoAberta();
    const QString resposta =
            servicos().GetNuvem(QStringLiteral("nfce/imprime"), *m_loja,
                                {{QStringLiteral("ChaveNota"), chNotaFiscal.trimmed()},
                                 {QStringLiteral("URL"), QStringLiteral("1")}});
    if (resposta.contains(QLatin1String(".pdf"))) return resposta.trimmed();
    return RetornaColunaCSV(resposta, 3);
}

// Voids a range of numbers and returns column 3 of the reply, whether the manager accepted or
// refused; the caller must read the text. Nothing is written to the database here. The year goes
// with two digits, 2024 as "24", and the series as a plain number, "001" as "1".
QString TNFCe::InutilizarFaixaNumeracao(const QString& nnSerie, const QString& nnNFIni,
                                        const QString& nnNFFim, const QString& Justificativa) {
    if (!m_loja) MontaDadosLoja();
    // The year is today's at the server, asked now: a session opened before
    // the turn of the year must not void in the year gone.
    const QString ano = QString::number(Local->DataServidor().date().year())
                                .rightJustified(4, QLatin1Char('0'))
                                .mid(2, 2);
    semTransacaoAberta();
    const QString resposta = servicos().PostNuvem(
            QStringLiteral("nfce/inutiliza"), *m_loja,
            {{QStringLiteral("Ano"), ano},
             {QStringLiteral("Serie"), QString::number(nnSerie.trimmed().toInt())},
             {QStringLiteral("NFIni"), nnNFIni.trimmed()},
             {QStringLiteral("NFFin"), nnNFFim.trimmed()},
             {QStringLiteral("Justificativa"), Justificativa}});
    return RetornaColunaCSV(resposta, 3);
}

// Builds the document just as a sending does, but stores no key or status. Errors are shown here
// and not passed on, so the caller cannot tell a failed preview from a shown one.
void TNFCe::PreverDANFE() {
    try {
        const QString documento = MontaDocumento();
        semTransacaoAberta();
        const QString resposta =
                servicos().PostNuvem(QStringLiteral("nfce/prever"), *m_loja,
                                     {{QStringLiteral("Arquivo"), documento},
                                      {QStringLiteral("Url"), QStringLiteral("1")}});
        // A reply containing ".pdf" is taken as the address of the preview and opened; another
        // reply counts as a failed conversion.
        if (resposta.contains(QLatin1String(".pdf")))
            AbreNavegador(resposta.trimmed());
        else
            Local->MSG_OK(QStringLiteral("Não foi possível converter o tx2!"));
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
}

} // namespace manager
