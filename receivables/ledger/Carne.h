#pragma once
// The instalment ledger as the cash desk, the retroactive posting, the
// corrections and the bank return use it: the booklet code, the booklet's
// instalments with today's interest and discount, and postings that run in
// one transaction and are refused for an instalment no longer open.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace recebiveis {

// The booklet kind of a code: the digit after its last "-" (1 sale, any
// other a duplicata); -1 when the code does not end in "-" and a digit.
int RetornaTipoCarne(const QString& cdCarne);

// The code of the sale or duplicata a booklet code names: its digits before
// "-1" (a sale) or "-2" (a duplicata), written as the code is printed; nothing
// for any other text, which names no booklet.
std::optional<qint64> CodigoDoCarne(const QString& cdCarne);

// The booklet's owner of one kind (1 sale, otherwise duplicata) by its code,
// the parameter :codigo: its customer, store, seller and the counts of its
// instalments still part of the booklet (those an agreement replaced are not).
QString SqlDonoCarne(int tipo);
// The owner's instalments still part of the booklet, the parameter :id its
// key, ordered by due date.
QString SqlParcelasCarne(int tipo);

struct ParcelaCarne {
    qint64 id = 0; // the sale or duplicata
    qint64 idFatura = 0;
    QString cdReferencia;
    QDateTime dtVencimento;
    Currency vlFatura;
    Currency vlDesconto; // early-payment discount if paid now
    Currency vlMulta;    // interest if paid now
    // What decides both on another day: the instalment's early-payment
    // percentage and its store's monthly interest and grace days.
    Currency prcDesconto;
    Currency taxaJuros;
    int diasCarencia = 0;
    bool flFaturaVencida = false; // due date reached
    bool atrasada = false;        // past its grace days: only interest may be taken off
    bool paga = false;
    Currency vlPago;
    QDateTime dtPago;
    qint64 idFormaPagamento = 0;
    QString dsFormaPagamento;
    int qtdPagas = 0, qtdAbertas = 0, qtdVencidas = 0;
    // What settles it now: value + interest - discount.
    Currency aReceber() const { return vlFatura + vlMulta - vlDesconto; }
};

// A booklet as the forms that load one by its code show it.
struct DadosCarne {
    int tipo = 0;       // 1 sale, 2 duplicata
    qint64 id = 0;      // the sale or duplicata
    QString tipoPessoa; // "F" natural person, "J" legal person
    QDateTime data;     // of the sale, or the duplicata's registration
    QString nmPessoa, cdCPFCNPJ, nmLoja;
    qint64 idVendedor = 0;
    QList<ParcelaCarne> parcelas;
};
// The booklet of a code as typed; nothing when the code names no sale or
// duplicata with instalments in a booklet.
std::optional<DadosCarne> LeCarne(db::Connection& conn, const QString& cdCarne);
// Its instalments only (none when there is no such booklet).
QList<ParcelaCarne> ConsultaCarne(db::Connection& conn, const QString& cdCarne);

// Who posts, where and when.
struct Baixa {
    QDateTime dtPago;
    qint64 idUsuario = 0;
    qint64 idLojaBaixa = 0;
    qint64 idUnidadeBaixa = 0; // none when 0 or less
    QString nmLogin;
};

// One instalment's share of a posting.
struct ParcelaBaixa {
    qint64 idFatura = 0;
    Currency vlJuros;
    Currency vlDesconto;
    Currency vlPago; // value + interest - discount
};

// One method's amount in a multi-method posting.
struct FormaRecebida {
    qint64 idFormaPagamento = 0;
    Currency vlPagamento;
    QString cdAutorizacao;
    QString cdNSU;
};

// Posts instalments paid with one method (with the card's authorisation and
// NSU), in one transaction (joining the caller's). Throws on any refusal, and
// nothing is posted.
void BaixaParcelas(db::Connection& conn, const Baixa& baixa, const QList<ParcelaBaixa>& parcelas,
                   qint64 idFormaPagamento, const QString& cdAutorizacaoMaquineta,
                   const QString& cdNSU = {});

// Posts instalments paid with several methods: the payment, its methods, the
// postings and their links, in one transaction. The methods must add up to the
// amount to receive to the cent. Returns the payment's key; throws and writes
// nothing on any refusal.
qint64 BaixaParcelasVariasFormas(db::Connection& conn, const Baixa& baixa,
                                 const QList<ParcelaBaixa>& parcelas,
                                 const QList<FormaRecebida>& formas);

// The refusal of a posting, with the message shown to the user.
class RecusaBaixa : public std::runtime_error {
public:
    explicit RecusaBaixa(const QString& m) : std::runtime_error(m.toStdString()), mensagem(m) {}
    QString mensagem;
};

// One planned instalment.
struct ParcelaPlanejada {
    QString cdReferencia; // "i/n"
    QDate dtVencimento;
    Currency vlFatura;
};
// `total` in `n` instalments a month apart from `primeiroVencimento`, split
// to the cent (the remainder on the first).
QList<ParcelaPlanejada> PlanejaParcelas(Currency total, int n, const QDate& primeiroVencimento);

} // namespace recebiveis
