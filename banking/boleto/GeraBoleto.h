#pragma once
// Issuing, cancelling and marking the boleto of one instalment. Everything
// runs on the main connection (DM->ADOConnection1) and its boleto procedures.
//
// A boleto of an account without PIX is written in one transaction with a
// pending registration record ("01") for the account's next remittance file.
// A boleto of a PIX account is written and committed first, marked as waiting
// for its registration (flPixPendente); then, outside any transaction, the
// bank's PIX service is called, and its answer is recorded in a transaction of
// its own: the QR code and a "PX" record (registered), or, when the service
// plainly did not register it (refused, error reply, no QR code), the boleto is
// removed again. When the answer never came (time-out, broken connection) the
// boleto stays waiting, and the next GeraBoleto of the instalment sends the
// same boleto again instead of issuing another number. A boleto the bank may
// hold is never removed: when a re-sent one is answered with an error, or any
// answer carries a copy-and-paste code whose CRC16 does not check out, it
// stays waiting, marked for verification (flPixVerificar), and `Erro` says so.
#include "platform/net/NetOptions.h"

#include <QString>

namespace uBoleto {

// The network limits and trusted certificates of the PIX service calls, from
// the installation's settings. Plain http is never allowed for it.
net::Options OpcoesPix();

// True when the instalment's boleto was issued and registered (or queued) and
// everything is committed; False with `Erro` set otherwise. It must be called
// outside any transaction of the caller when the account uses PIX.
bool GeraBoleto(int idFatura, QString& Erro);
bool GeraBoleto(int idFatura, QString& Erro, const net::Options& opcoesPix);

// Cancels one boleto: a boleto printed or already registered gets a
// cancellation record ("02") for the bank; one the bank never heard of is
// deleted with its pending record. All of it or nothing (a savepoint when the
// caller has a transaction open). True when something was done. Every False
// has been shown to the user and its reason is in `Erro`: a caller must not go
// on as if the boleto were cancelled (nor delete its instalment).
[[nodiscard]] bool CancelaBoleto(int idBoleto, QString* Erro = nullptr);

// Flags the boleto as printed.
void MarcaBoletoImpresso(int idBoleto);

} // namespace uBoleto
