#pragma once
// The inventory declaration of the EFD ICMS/IPI digital bookkeeping: one file
// per store of a fiscal inventory, built from typed rows. Blocks 0 (store,
// accountant, items), H (the inventory) and 9 (record counts) carry data; the
// other blocks are the fixed empty ones an inventory-only file needs.
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace sped {

struct Estabelecimento {
    QString nmRazaoSocial, cdCNPJ, sgEstado, cdIE, cdMunicipio, cdIM;
    QString nmLoja, cdCEP, nmLogradouro, nnEndereco, dsComplemento, nmBairro, cdTelefone, dsEmail;
};

struct Contabilista {
    QString nmPessoa, cdCPF, nnInscricao, cdCNPJ;
    QString cdCEP, nmLogradouro, nnEndereco, dsComplemento, nmBairro, cdTelefone, dsEmail, cdMunicipio;
};

struct Item {
    QString cdReferencia, dsProduto, sgUnidade, NCM, nmGrupo;
    qint64 qtProduto = 0;
    Currency vlCusto; // unit cost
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

} // namespace sped
