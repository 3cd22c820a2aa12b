#pragma once
// The inventory declaration of the EFD ICMS/IPI digital bookkeeping: one file
// per store of a fiscal inventory, built from typed rows, for the month of the
// inventory date in the layout version in force at that month's end. Blocks 0
// (store, accountant, units, items), H (the inventory) and 9 (record counts)
// carry data; the other blocks are the fixed empty ones an inventory-only
// file needs.
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sped {

struct Estabelecimento {
    QString nmRazaoSocial, cdCNPJ, sgEstado, cdIE, cdMunicipio, cdIM;
    QString nmLoja, cdCEP, nmLogradouro, nnEndereco, dsComplemento, nmBairro, cdTelefone, dsEmail;
    QString aliqICMS; // the internal ICMS rate of the store's state ("18.0000"); empty when unknown
};

struct Contabilista {
    QString nmPessoa, cdCPF, nnInscricao, cdCNPJ;
    QString cdCEP, nmLogradouro, nnEndereco, dsComplemento, nmBairro, cdTelefone, dsEmail,
            cdMunicipio;
};

struct Item {
    QString cdReferencia, dsProduto, sgUnidade, NCM, nmGrupo;
    qint64 qtProduto = 0;
    Currency vlCusto;       // unit cost (average, to the cent)
    QString cdProduto = {}; // the catalogue's own code: COD_ITEM when the reference cannot be one
    // The book value of the line to the cent; when not set, quantity x unit cost.
    std::optional<Currency> vlTotal = std::nullopt;
};

struct Inventario {
    QDate dtInventario;
    Estabelecimento loja;
    Contabilista contador;
    QList<Item> itens; // in file order (by group name)
};

struct Arquivo {
    QStringList linhas;
    // What is missing, naming the record, the field and whose it is; empty when the file is whole.
    QString erro;
    bool ok() const { return erro.isEmpty(); }
};

// The lines of the file, or the first piece of required data that is missing.
Arquivo GeraLinhas(const Inventario& inv);
// "Sped_<n>_<DDMMAAAA>_a_<DDMMAAAA>.txt"
QString NomeArquivo(int n, const QDate& dtInventario);
// The bytes of the file: Windows-1252, every line ended by CR LF.
QByteArray Conteudo(const QStringList& linhas);
// A value as the layout's numbers want it: two decimals, a comma, no grouping.
QString Valor(Currency v);

// The layout version (COD_VER) in force on a period's last day, with what
// changed between versions and matters here; none for a period the program
// does not know.
struct Versao {
    QString codigo;
    int indicadores1010 = 0; // how many indicators record 1010 has
    bool blocoB = false;     // block B is part of every file
};
std::optional<Versao> VersaoDoLeiaute(const QDate& fimDoPeriodo);
// The unit cost of `quantidade` units worth `total`, at the six decimals of
// H010's VL_UNIT: quantity x unit cost comes back to the total to the cent.
QString ValorUnitario(Currency total, qint64 quantidade);

} // namespace sped
