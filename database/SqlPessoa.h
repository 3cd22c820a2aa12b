#pragma once
// A person, an address and a user read from their own tables, for statements
// that join them outer. SQLite copies a view that is itself a join (vwPessoa,
// vwEndereco, vwUsuario) whole, on every run, when it stands on the right of
// a LEFT JOIN; the tables joined one by one are searched by their keys instead. The
// columns keep the views' names and meaning, null where there is no person,
// address or user, so a statement reads the same rows as through the view.
#include <QString>

namespace sqlpessoa {

// "LEFT JOIN tbgPessoa <alias> ON <alias>.idPessoa = <chave>" and the person's
// natural- and legal-person rows (aliases <alias>_F and <alias>_J). The
// columns of tbgPessoa itself (idPessoa, cdPessoa, nmPessoa, flPessoaFisica,
// idLogradouro, nnEndereco, dsComplemento, the phones, dsEmail) are read as
// <alias>.column; the others through Pessoa().
QString JuntaPessoa(const QString& alias, const QString& chave);

// vwPessoa's column `coluna` of the person joined as `alias` (its own columns,
// Tipo, cdCPFCNPJ and those of the natural- or legal-person row). An unknown
// name is a programming error and throws.
QString Pessoa(const QString& alias, const QString& coluna);

// "LEFT JOIN tbgLogradouro <alias> ON <alias>.idLogradouro = <chave>" with
// its district, city and state (aliases <alias>_B, <alias>_C, <alias>_E).
QString JuntaEndereco(const QString& alias, const QString& chave);

// vwEndereco's column `coluna` of the address joined as `alias`.
QString Endereco(const QString& alias, const QString& coluna);

// "LEFT JOIN segUsuario <alias> ON <alias>.idPessoa = <chave>" and the user's
// person (alias <alias>_P).
QString JuntaUsuario(const QString& alias, const QString& chave);

// vwUsuario's column `coluna` of the user joined as `alias`.
QString Usuario(const QString& alias, const QString& coluna);

} // namespace sqlpessoa
