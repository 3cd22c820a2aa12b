#pragma once
// What a supplier note is written through, from the moment its XML is read to
// the shop's receipt: the file read and checked once (signature, signer,
// protocol) into one note value; the note registered with its supplier; its
// items matched with our products (supplier codes remembered per supplier);
// the lines' total checked against the note; the confirmation (movement,
// lines, tax rows, history, a custom import's stock); the dispatch
// authorisation; the shop's receipt; the note's history. Each action is one
// transaction, and a refusal says why, naming the line, product or total.
// The screens show, ask, and hand this service the note value they hold.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/ValorUnitario.h"
#include "platform/nfe/LeituraNFe.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace notafornecedor {

// Settings: the trusted roots of the notes' signers (a PEM file or a folder
// of them), and those of the tax authorities that sign the protocols.
inline const QString ChaveRepositorioConfianca = QStringLiteral("NFeTrustStore");
inline const QString ChaveRepositorioAutorizadores = QStringLiteral("NFeAuthorizerTrustStore");

// History types the program writes.
inline constexpr int HistoricoImportacao = 1;
inline constexpr int HistoricoRejeicao = 2;
inline constexpr int HistoricoValidacao = 5;
inline constexpr int HistoricoRecebimento = 6;

// Who acts and when (the server's clock).
struct Agente {
    int idUsuario = 0;
    QDateTime quando;
};

// The outcome of an action: done, or why not (nothing written).
struct Resultado {
    bool ok = false;
    QString mensagem;
    int idNota = 0;
};

// ------------------------------------------------------------------ reading

// A note read from its file once and checked once: the file's bytes as they
// were checked (what is kept at the portal) and the note read from the signed
// element alone.
struct NotaVerificada {
    NFeXml nota;
    QByteArray xml;
    bool cadeiaVerificada = false;    // the signer's chain was checked (a trust store is set)
    bool protocoloVerificado = false; // the authoriser's signature of the protocol was checked
};

struct Leitura {
    bool valida = false;
    bool ilegivel = false; // the file could not be read, or is no XML note at all
    QString motivo;        // why it was refused
    NotaVerificada nota;
};

// The checks with the installation's trust stores.
Leitura Verifica(const QByteArray& xml);
Leitura LeArquivo(const QString& caminho);

// ------------------------------------------------------------------ registering

bool JaImportada(db::Connection& conn, const QString& chave);
// The shop the note is addressed to (by the recipient's CNPJ); 0 when none.
int LojaDestino(db::Connection& conn, const NFeXml& nota);
// Registers the note for the shop with its supplier (registered from the
// emitter when the CNPJ is new) and the import's history row. Outside calls
// (the portal upload) are the caller's, before this.
Resultado Registra(db::Connection& conn, const Agente& a, const NotaVerificada& n, int idLoja,
                   bool personalizada);
// Removes a note with its movement (giving the shop back what it added), tax
// rows, history and file record.
Resultado Exclui(db::Connection& conn, const Agente& a, int idNota);

// One row of a note's history.
void InsereHistorico(db::Connection& conn, const Agente& a, int idNota, int idTipoHistorico,
                     const QString& dsHistorico);

// ------------------------------------------------------------------ matching

// A registered note as the product association works on it.
struct NotaRegistrada {
    int idNota = 0;
    int idLoja = 0;
    int idFornecedor = 0;       // the supplier (vwFornecedor.idFornecedor)
    bool validado = false;      // it has a movement (confirmed before)
    bool personalizada = false; // a custom import: lines may be edited, stock comes in at once
};

// How far an item's own total (vProd) may stand from quantity × unit value:
// the authority's tolerance, a cent either way.
inline const Currency ToleranciaTotalItem = Currency::fromRaw(Currency::Scale / 100);

// One line of the association: a note item with its quantity and unit value
// as the note gives them, and the product it is matched with.
struct Linha {
    int nItem = 0;
    QString cProd, cEAN, xProd;
    Currency quantidade;
    ValorUnitario valorUnitario;
    int idProduto = 0;
    QString cdProduto, cdReferencia, dsProduto;
    QString cdCFOP;
    // The item as the note states it: its quantity, unit value and own total.
    bool daNota = false;
    Currency qComNota, vProdNota;
    ValorUnitario vUnComNota;

    // The line's total: the note's own while the line is as the note gives
    // it (its emitter rounded it its way); otherwise quantity × unit value to
    // the cent.
    Currency total() const {
        if (comoNaNota()) return vProdNota;
        return valorUnitario.totalLinha(quantidade);
    }
    bool comoNaNota() const {
        return daNota && quantidade == qComNota && valorUnitario == vUnComNota;
    }
    bool associada() const {
        return idProduto > 0 && !cdReferencia.trimmed().isEmpty() && !dsProduto.trimmed().isEmpty();
    }
    // "linha 2 (F-2 - LENTE B)": the line as a refusal names it.
    QString nome() const;
};

// The note's items matched with the catalogue: by the supplier's remembered
// code (and EAN when the code is the supplier's for more than one product);
// a confirmed note's lines are its movement's, with their saved quantity and
// value on a custom import, and items without a saved line left out.
QList<Linha> Linhas(db::Connection& conn, const NFeXml& nota, const NotaRegistrada& r);

// Remembers (or forgets) the supplier's code and EAN for a product; false
// when the database refused.
bool Associa(db::Connection& conn, int idFornecedor, int idProduto, const QString& codigo,
             const QString& cEAN);
bool RemoveAssociacao(db::Connection& conn, int idFornecedor, int idProduto, const QString& codigo,
                      const QString& cEAN);

// ------------------------------------------------------------------ confirming

// The lines' total: each line's total to the cent, added up.
Currency Total(const QList<Linha>& linhas);
// Why the lines cannot be confirmed, in the order the screen asks (a line
// without CFOP, a line without product, a note's item whose own total stands
// further than the tolerance from quantity × unit value, the lines' total
// against the note's vProd, a fractional or oversized quantity); empty when
// they can.
QString RecusaConfirmacao(const NFeXml& nota, const QList<Linha>& linhas);
// Why a line's quantity cannot enter stock (not whole units, or beyond what a
// line holds); empty when it can.
QString RecusaQuantidade(const Linha& l);

// The confirmation, in one transaction: the note's earlier movement undone
// and replaced by one of its lines (type 2 for a custom import, else 14; the
// value vNF; the CFOP the lines carry), the items' tax rows the first time,
// the history "Produtos Validados!", and a custom import's stock.
Resultado Confirma(db::Connection& conn, const Agente& a, const NFeXml& nota,
                   const NotaRegistrada& r, const QList<Linha>& linhas);

// A note item's tax row (what was paid and taxed for the product).
struct Tributacao {
    int idProduto = 0;
    Currency quantidade;
    QString cdSituacao, cdOrigem, NCM, sgUnidade;
    ValorUnitario vlBruto, vlCustoNota;
    Currency vlDesconto, aliqIPI, vlIPI, aliqICMS, vlICMS, vlBcICMS;
};
void GravaTributacao(db::Connection& conn, int idNota, const Tributacao& t);

// ------------------------------------------------------------------ dispatch and receipt

// The dispatch to the shop released (a confirmed note whose receipt is still
// open) or withdrawn with the reason; refused with the reason otherwise.
Resultado AutorizaEnvio(db::Connection& conn, const Agente& a, int idNota);
Resultado DesautorizaEnvio(db::Connection& conn, const Agente& a, int idNota,
                           const QString& motivo);

// The shop's receipt of a released note: taken for the user (a note of one
// of the user's shops, released and not yet received), its movement made a
// supplier entry, each line's units brought into the shop's stock, and the
// history "Recebimento Confirmado!". A note no longer the user's to receive
// is refused with why.
struct Recebido {
    int idProduto = 0;
    qint64 quantidade = 0;
    QString descricao;
};
Resultado ConfirmaRecebimento(db::Connection& conn, const Agente& a, int idNota, qint64 idMovimento,
                              int idLoja, const QList<Recebido>& linhas);
// The shop turns the dispatch back: the note leaves its pending receipts
// (its release withdrawn) with the reason in its history.
Resultado RejeitaRecebimento(db::Connection& conn, const Agente& a, int idNota,
                             const QString& motivo);

} // namespace notafornecedor
