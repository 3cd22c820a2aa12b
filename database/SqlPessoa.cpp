#include "SqlPessoa.h"

#include <QStringList>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace sqlpessoa {

namespace {

bool entre(const QString& coluna, const QStringList& nomes) {
    return nomes.contains(coluna, Qt::CaseInsensitive);
}

[[noreturn]] void desconhecida(const char* visao, const QString& coluna) {
    throw std::logic_error(std::string(visao) + " has no column " + coluna.toStdString());
}

} // namespace

QString JuntaPessoa(const QString& alias, const QString& chave) {
    return u"LEFT JOIN tbgPessoa %1 ON %1.idPessoa = %2 "
           "LEFT JOIN tbgPessoaFisica %1_F ON %1_F.idPessoa = %1.idPessoa "
           "LEFT JOIN tbgPessoaJuridica %1_J ON %1_J.idPessoa = %1.idPessoa "_s.arg(alias, chave);
}

QString Pessoa(const QString& alias, const QString& coluna) {
    if (entre(coluna, {u"idPessoa"_s, u"cdPessoa"_s, u"nmPessoa"_s, u"flPessoaFisica"_s,
                       u"idLogradouro"_s, u"nnEndereco"_s, u"dsComplemento"_s, u"cdTelefoneFixo"_s,
                       u"cdTelefoneC1"_s, u"cdTelefoneC2"_s, u"dsEmail"_s}))
        return alias + u'.' + coluna;
    if (entre(coluna, {u"cdRG"_s, u"dtNascimento"_s, u"flMasculino"_s, u"dsApelido"_s}))
        return alias + u"_F."_s + coluna;
    if (entre(coluna, {u"nmRazaoSocial"_s, u"cdIE"_s, u"cdIM"_s, u"idCRT"_s}))
        return alias + u"_J."_s + coluna;
    if (coluna.compare(u"Tipo"_s, Qt::CaseInsensitive) == 0)
        return u"CASE WHEN %1.flPessoaFisica = 1 THEN 'F' WHEN %1.idPessoa IS NOT NULL THEN 'J' "
               "END"_s.arg(alias);
    if (coluna.compare(u"cdCPFCNPJ"_s, Qt::CaseInsensitive) == 0)
        return u"COALESCE(%1_F.cdCPF, %1_J.cdCNPJ)"_s.arg(alias);
    if (coluna.compare(u"flNegativada"_s, Qt::CaseInsensitive) == 0)
        return u"CASE WHEN %1.idPessoa IS NOT NULL THEN COALESCE(%1_F.flNegativada, 0) END"_s.arg(
                alias);
    desconhecida("vwPessoa", coluna);
}

QString JuntaEndereco(const QString& alias, const QString& chave) {
    return u"LEFT JOIN tbgLogradouro %1 ON %1.idLogradouro = %2 "
           "LEFT JOIN tbgBairro %1_B ON %1_B.idBairro = %1.idBairro "
           "LEFT JOIN tbgCidade %1_C ON %1_C.idCidade = %1_B.idCidade "
           "LEFT JOIN tbgEstado %1_E ON %1_E.idEstado = %1_C.idEstado "_s.arg(alias, chave);
}

QString Endereco(const QString& alias, const QString& coluna) {
    if (entre(coluna, {u"idLogradouro"_s, u"nmLogradouro"_s, u"cdCEP"_s}))
        return alias + u'.' + coluna;
    if (entre(coluna, {u"idBairro"_s, u"nmBairro"_s})) return alias + u"_B."_s + coluna;
    if (entre(coluna, {u"idCidade"_s, u"nmCidade"_s})) return alias + u"_C."_s + coluna;
    if (entre(coluna, {u"idEstado"_s, u"nmEstado"_s, u"sgEstado"_s}))
        return alias + u"_E."_s + coluna;
    desconhecida("vwEndereco", coluna);
}

QString JuntaUsuario(const QString& alias, const QString& chave) {
    return u"LEFT JOIN segUsuario %1 ON %1.idPessoa = %2 "
           "LEFT JOIN tbgPessoa %1_P ON %1_P.idPessoa = %1.idPessoa "_s.arg(alias, chave);
}

QString Usuario(const QString& alias, const QString& coluna) {
    // The view joins the person inner: without one the user's columns are null.
    const QString seHa = u"CASE WHEN %1_P.idPessoa IS NOT NULL THEN %2 END"_s;
    if (coluna.compare(u"idUsuario"_s, Qt::CaseInsensitive) == 0)
        return u"%1_P.idPessoa"_s.arg(alias);
    if (coluna.compare(u"nmUsuario"_s, Qt::CaseInsensitive) == 0)
        return u"%1_P.nmPessoa"_s.arg(alias);
    if (coluna.compare(u"NomeEUsuario"_s, Qt::CaseInsensitive) == 0)
        return u"%1.nmLogin || ' - ' || %1_P.nmPessoa"_s.arg(alias);
    if (entre(coluna, {u"nmLogin"_s, u"idLoja"_s, u"idUnidade"_s, u"idFuncao"_s, u"dtInativo"_s,
                       u"idUsuarioCorporativo"_s}))
        return seHa.arg(alias, alias + u'.' + coluna);
    desconhecida("vwUsuario", coluna);
}

} // namespace sqlpessoa
