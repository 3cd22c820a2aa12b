#pragma once
// The NFC-e document the gateway takes, as JSON: the coupon of a sale and
// the NFC-e of a sale's NFC-e row are the same document with a few
// differences (the variant). The values are gathered first (the readers in
// LeituraNFCe.h fill these structures from the database), then written here,
// so the writing can be checked against reference files.
#include "Json.h"
#include "platform/db/Currency.h"

#include <QList>
#include <QString>
#include <optional>

namespace enotas {

enum class Variante { Cupom, NFCe };

struct PagamentoDoc {
    std::optional<QString> tipo;   // the method's NFC-e payment type; none: "Outros"
    QString descricao;             // the method's name
    Currency valor;                // the line's value as the variant computes it
    std::optional<QString> cdRede; // the terminal's card network (coupons only)
};

struct ClienteDoc {
    QString tipoPessoa; // "F" or "J"
    QString nome;
    std::optional<QString> email;
    std::optional<QString> telefone;
    QString cpfCnpj;
    QString uf, cidade, logradouro, numero, complemento, bairro, cep;
};

struct ItemDoc {
    QString cfop, codigo, descricao, ncm, unidade;
    Currency quantidade;
    Currency valorUnitario;
    Currency descontos;
    Currency percentual; // approximate taxes, percent (coupons)
    QString csosn, origem;
    Currency aliquotaICMS; // the store's rate (coupons)
    QString cstPis, cstCofins;
};

struct DocumentoNFCe {
    Variante variante = Variante::Cupom;
    QString id;
    bool homologacao = false;
    QString naturezaOperacao;
    QList<PagamentoDoc> pagamentos;
    ClienteDoc cliente;
    QList<ItemDoc> itens;

    // The request body. With `paraDiagnostico` the customer's CPF or CNPJ is
    // masked: the trace is shown on a screen.
    QByteArray json(bool paraDiagnostico = false) const;
};

// A value times a percentage, both exact (4 decimals), rounded to 4 decimals.
Currency AplicaPercentual(Currency valor, Currency percentual);
// parte / total × 100, rounded to 4 decimals; 0 when the total is 0.
Currency Percentual(Currency parte, Currency total);
// The "percentual" text: at most two decimals, a point as separator.
QString TextoPercentual(Currency p);

} // namespace enotas
