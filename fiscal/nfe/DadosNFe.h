#pragma once
// One stored NF-e as both fiscal routes read it before building their
// documents: the header row (note, emitting shop, recipient and address,
// CFOP, freight, payment, referenced document) and the item rows with their
// computed bases. Amounts stay exact (Currency); quantities may be fractions.
#include "platform/db/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace nfe {

struct CabecalhoNFe {
    int idNFe = 0;
    bool encontrado = false;
    // the note
    QString cdNFe, cdSerie, dsOperacao, dsInfAdicionais;
    bool flSaida = true;
    QDateTime dtEmissao;
    Currency vlFrete, vlTotalNota;
    QString cdTipoForma; // payment type code ("01", "90"...)
    int cdModalidadeFrete = 9;
    bool flTransportadora = false;
    QString chDoc; // referenced document's key; empty when none
    // the CFOP
    QString cdCFOP, dsCFOP;
    bool flDevolucao = false;
    int cdRemetenteCFOP = 1;
    // the recipient
    bool flConsumidorFinal = true; // not a shop of the chain
    bool flPessoaFisica = false;
    std::optional<int> idTipoContribuinteICMS;
    int cdIndIEDest = 9;
    QString nmPessoa, nmRazaoSocial, cdCPFCNPJ, dsEmailDest, cdTelefoneDest, cdIEDest,
            dsComplementoDest, nnEnderecoDest, nmLogradouroDest, nmBairroDest, nmCidadeDest,
            sgUFDest, cdCEPDest;
    int cdCidadeDest = 0;
    // the emitting shop
    int idLojaEmitente = 0;
    int cUFEmitente = 0;
    int cdCidadeEmitente = 0;
    int cdCRT = 0;
    QString CNPJEmitente, RazaoEmitente, FantasiaEmitente, LogradouroEmitente, NumeroEmitente,
            ComplementoEmitente, BairroEmitente, CidadeEmitente, UFEmitente, CEPEmitente,
            FoneEmitente, IEEmitente, EmpresaENotas;
};

struct ItemNFe {
    int nnItem = 0;
    QString cdProduto, cdReferencia, dsProduto, NCM, CEST, sgUnidade, cdOrigemMercadoria, cdCFOP;
    Currency qtProduto; // up to 4 decimals
    Currency vlProduto, vlDesconto, vlFrete, vlOutrosCustos;
    Currency aliqICMS, vlICMS, vlBaseICMS; // vlBaseICMS: computed (see Base)
    Currency aliqIPI, vlIPI, vlBaseCalculoIPI;
    QString cdCSTIPI, cdEnqIPI;
    QString cdCSOSN, cdCSTPIS, cdCSTCOFINS;
    std::optional<int> modBCST;
    Currency pMVAST, vBCST, pICMSST, vICMSST;
    // quantity x unit price, to the cent
    Currency vlTotal() const;
};

// One row per note as the NF-e dialogs and the manager's correction letter
// read it ("FROM " + VisaoNFe() + " WHERE idNFe = :n"): number, dates,
// parties, situation and the emitting shop. CNPJEmitente and
// CNPJDestinatario are the bare digits. A derived table rather than a view
// of the schema: the note's parties and total columns come in a later
// migration than this subsystem's.
QString VisaoNFe();

// The product of a quantity and a price, rounded to the cent (half away
// from zero).
Currency Multiplica(Currency quantidade, Currency preco);

// The header of a note (`encontrado` false when there is no such note).
CabecalhoNFe LeCabecalho(db::Connection& c, int idNFe);
// The items in item-number order. vlBaseICMS is the stored base for a
// returning CFOP (quantity x price when none is stored), quantity x price for
// any other; vlBaseCalculoIPI is the unit price minus the discount.
QList<ItemNFe> LeItens(db::Connection& c, int idNFe, bool flDevolucao, bool flPessoaFisica);
// How many item rows the note has.
int ContaItens(db::Connection& c, int idNFe);

// The number the next correction letter of a note takes: the highest it
// used plus 1 (1 for the first). Both routes number their letters by it.
int ProximaSequenciaCarta(db::Connection& c, int idNFe);

// The longest texts the fiscal services and the note's records take. A text
// is cut to them before it is sent, so what the service accepts is always
// what is recorded.
inline constexpr int TamanhoMaximoJustificativaInutilizacao = 250;
inline constexpr int TamanhoMaximoJustificativaCancelamento = 255;
inline constexpr int TamanhoMaximoCorrecao = 1000;
inline constexpr int TamanhoMinimoCorrecao = 15;

} // namespace nfe
