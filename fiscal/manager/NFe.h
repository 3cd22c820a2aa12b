#pragma once
// The NF-e (model 55) client of the fiscal manager's cloud: a stored note as
// a tx2 document and the cloud's NF-e operations on it (schema check,
// preview, XML, send, consult, print, resolve, cancel, correction letter and
// number-range void). Runs on the main thread.
//
// Every cloud call names the shop by its manager group, CNPJ and password:
// the client keeps them (`Loja`), loaded from the note's emitting shop while
// a document is built, or by MontaDadosLoja / DadosLoja.
#include "ServicosManager.h"
#include "Tx2.h"
#include "platform/nfe/ChaveNFe.h"
#include "fiscal/nfe/DadosNFe.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace db {
class Connection;
}

namespace manager {

namespace tx2 {

// A real set to this is left out of the document; so is an integer field's
// line that reads "modBCST_N18=-1".
inline const Currency Omitido = Currency::fromInt(-1);

// The data lines of an NF-e layout object: empty texts and negative reals
// give no line, integers always give one, reals carry two decimals.
template <class T>
QStringList LinhasNF(const T& objeto, std::span<const Campo<T>> campos) {
    QStringList linhas;
    for (const Campo<T>& c : campos) {
        const QString chave = QString::fromLatin1(c.chave);
        QString linha;
        if (auto t = std::get_if<QString T::*>(&c.membro))
            linha = LinhaTexto(chave, objeto.**t);
        else if (auto i = std::get_if<int T::*>(&c.membro))
            linha = LinhaInteiro(chave, objeto.**i);
        else if (const Currency v = objeto.*std::get<Currency T::*>(c.membro); v >= Currency())
            linha = LinhaDecimal(chave, v);
        if (!linha.isEmpty()) linhas << linha;
    }
    return linhas;
}

} // namespace tx2

// Header.
struct TInformacoesNF {
    QString versao_A02, cUF_B02, cNF_B03, natOp_B04;
    int mod_B06 = 0, serie_B07 = 0, nNF_B08 = 0;
    QString DHEMI_B09, DHSAIENT_B10;
    int tpNF_B11 = 0, IDDEST_B11A = 0, cMunFG_B12 = 0, tpImp_B21 = 0, tpEmis_B22 = 0, tpAmb_B24 = 0,
        finNFe_B25 = 0, INDFINAL_B25A = 0, INDPRES_B25B = 0, procEmi_B26 = 0;
    QString verProc_B27;
    int CRT_C21 = 0;
    QString CNPJ_C02, xNome_C03, xFant_C04, xLgr_C06, nro_C07, xCpl_C08, xBairro_C09;
    int cMun_C10 = 0;
    QString xMun_C11, UF_C12, CEP_C13;
    int cPais_C14 = 0;
    QString xPais_C15, fone_C16, IE_C17, CPF_E03, CNPJ_E02, xNome_E04, xLgr_E06, nro_E07, xCpl_E08,
            xBairro_E09;
    int cMun_E10 = 0;
    QString xMun_E11, UF_E12, CEP_E13;
    int cPais_E14 = 0;
    QString xPais_E15, fone_E16;
    int indIEDest_E16A = 0;
    QString IE_E17, email_E19;
    static std::span<const tx2::Campo<TInformacoesNF>> Campos();
};

// Referenced document (part NREF).
struct TDocReferenciadoNF {
    QString refNFe_BA02, mod_BA21, nECF_BA22, nCOO_BA23;
    static std::span<const tx2::Campo<TDocReferenciadoNF>> Campos();
};

// Item.
struct TProdutoNF {
    int nItem_H02 = 0;
    QString cProd_I02, cEAN_I03, xProd_I04, NCM_I05, CEST_I05c;
    int CFOP_I08 = 0;
    QString uCom_I09, qCom_I10;
    Currency vUnCom_I10a, vProd_I11;
    QString cEANTrib_I12, uTrib_I13, qTrib_I14;
    Currency vUnTrib_I14a, vFrete_I15, vDesc_I17, vOutro_I17a;
    int indTot_I17b = 0;
    QString orig_N11;
    int CSOSN_N12a = 0, modBC_N13 = 0;
    Currency vBC_N15, pICMS_N16, vICMS_N17;
    int modBCST_N18 = 0;
    Currency pMVAST_N19, vBCST_N21, pICMSST_N22, vICMSST_N23;
    QString cEnq_O06, CST_O09;
    Currency vBC_O10, pIPI_O13;
    QString qUnid_O11;
    Currency vUnid_O12, vIPI_O14;
    QString CST_Q06;
    Currency vBC_Q07, pPIS_Q08;
    QString qBCProd_Q10;
    Currency vAliqProd_Q11, vPIS_Q09;
    QString CST_S06;
    Currency vBC_S07, pCOFINS_S08;
    QString qBCProd_S09;
    Currency vAliqProd_S10, vCOFINS_S11;
    static std::span<const tx2::Campo<TProdutoNF>> Campos();
};

// Totals.
struct TTotaisNF {
    Currency vBC_W03, vICMS_W04, vICMSDeson_W04a, vFCP_W04h, vBCST_W05, vST_W06, vFCPST_W06a,
            vFCPSTRet_W06b, vProd_W07, vFrete_W08, vSeg_W09, vDesc_W10, vII_W11, vIPI_W12,
            vIPIDevol_W12a, vPIS_W13, vCOFINS_W14, vOutro_W15, vNF_W16;
    static std::span<const tx2::Campo<TTotaisNF>> Campos();
};

// Transport.
struct TTransportadoraNF {
    int modFrete_X02 = 0;
    QString CNPJ_X04, xNome_X06, IE_X07, xEnder_X08, xMun_X09, UF_X10, qVol_X27, esp_X28;
    static std::span<const tx2::Campo<TTransportadoraNF>> Campos();
};

class TNFe {
public:
    // The main connection and the manager of the database's properties.
    TNFe();
    TNFe(db::Connection* conexao, std::optional<Servicos> servicos);
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    int idNFE = 0;
    int cdNFE = 0;
    int cdTipoDoc = 0;
    // The shop every cloud call names.
    LojaManager Loja;
    // What the last operation left for its caller: the send's answer, the
    // reason a preview was not made.
    QString Coringa;

    // Works on any instance and touches nothing of it.
    static bool ValidarChaveNFe(const QString& ChaveNFe) { return ::ValidarChaveNFe(ChaveNFe); }

    bool ValidarNFe(int idNotaFiscal);
    QString VisualizaNota(int idNotaFiscal);
    void TX2ToXML(int idNotaFiscal);
    bool EmitirNFe(int idNotaFiscal);
    QString ConsultarNota(int idNotaFiscal, const QString& chNotaFiscal);
    QString ConsultarNotaNumero(int idNotaFiscal, const QString& nnNotaFiscal,
                                const QString& cdNotaFiscal);
    QString ImprimirNota(const QString& chNotaFiscal, const QString& Documento);
    bool ResolverNota(const QString& chNotaFiscal);
    bool CancelarNota(int idNotaFiscal, const QString& chNotaFiscal,
                      const QString& dsJustificativa);
    QString EnviarCartaCorrecao(int idNotaFiscal, const QString& Correcao);
    QString InutilizarFaixaNumeracao(const QString& nnSerie, const QString& nnNFIni,
                                     const QString& nnNFFim, const QString& Justificativa);
    void MontaDadosLoja(int idNota);
    void DadosLoja(int idLoja);

    // The document of the note `idNFE` (raises the building errors).
    QString MontaTX2();
    // The correction-letter event of a note, and the sequence it takes.
    QString MontaCartaCorrecao(int idNotaFiscal, const QString& Correcao, int& sequencia);

private:
    void AdicionaLinha(const QString& abertura, const QString& fechamento,
                       const QStringList& linhas);
    TInformacoesNF MontaCabecalho(const nfe::CabecalhoNFe& h);
    QList<TProdutoNF> MontaProdutos(const nfe::CabecalhoNFe& h);
    TTotaisNF MontaTotais(const QList<TProdutoNF>& itens) const;
    TTransportadoraNF MontaTransportadora(const nfe::CabecalhoNFe& h,
                                          const QList<TProdutoNF>& itens) const;
    QStringList MontaResponsavelTecnico();
    QString EnviaNota();
    QString consulta(int idNotaFiscal, const Campos& filtro, bool exigeCancelamentoValido);

    const Servicos& servicos();
    db::Connection& conexao() const { return *m_conexao; }
    void semTransacaoAberta() const;

    db::Connection* m_conexao;
    std::optional<Servicos> m_servicos;
    QStringList NotaFiscal;
    QStringList DocReferenciado;
    QString dsInfAdicionais;
    QString modFrete;
    Currency vlDesconto, vlFrete, vlOutro, ValorNota;
    QString FormaPagamento;
};

} // namespace manager
