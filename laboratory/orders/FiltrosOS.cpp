#include "FiltrosOS.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace lab {

DiaDigitado LeDia(const QString& texto) {
    bool algumDigito = false;
    for (QChar c : texto) algumDigito = algumDigito || c.isDigit();
    if (!algumDigito) return {};
    const QDate d = QDate::fromString(texto.trimmed(), u"dd/MM/yyyy"_s);
    if (!d.isValid()) return {false, {}};
    return {true, d};
}

bool LePeriodo(QLineEdit* edtInicio, QLineEdit* edtFim, QDate& inicio, QDate& fim) {
    const DiaDigitado i = LeDia(edtInicio->text());
    if (!i.valido) {
        RecusaCampo(u"Verifique a Data Inicial Informada!"_s, edtInicio, true);
        return false;
    }
    const DiaDigitado f = LeDia(edtFim->text());
    if (!f.valido) {
        RecusaCampo(u"Verifique a Data Final Informada!"_s, edtFim, true);
        return false;
    }
    inicio = i.dia;
    fim = f.dia;
    return true;
}

void MontaLojasDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao) {
    MontaComboSQL(q,
                  u"SELECT L.idLoja, L.nmLoja FROM vwLoja L JOIN segUsuarioLoja UL ON UL.idLoja = "
                  u"L.idLoja "
                  "WHERE UL.idPessoa = :usuario ORDER BY L.nmLoja"_s,
                  padrao, u"idLoja"_s, u"nmLoja"_s, cmb, 0, {{u"usuario"_s, Local->idUsuario}});
}

void MontaUnidades(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja) {
    MontaComboSQL(
            q,
            u"SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :loja ORDER BY nmUnidade"_s,
            padrao, u"idUnidade"_s, u"nmUnidade"_s, cmb, 0, {{u"loja"_s, idLoja}});
}

void MontaSolicitantes(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja,
                       qint64 idUnidade, const QString& campoTexto) {
    MontaComboSQL(
            q,
            u"SELECT idUsuario, nmUsuario, NomeEUsuario FROM vwUsuario WHERE dtInativo IS NULL "
            "AND (:loja = 0 OR idLoja = :loja) AND (:unidade = 0 OR idUnidade = :unidade) ORDER BY nmLogin"_s,
            padrao, u"idUsuario"_s, campoTexto, cmb, 0,
            {{u"loja"_s, idLoja}, {u"unidade"_s, idUnidade}});
}

void MontaCentrosDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao) {
    MontaComboSQL(
            q,
            u"SELECT C.idCentroResponsabilidade, C.nmCentroResponsabilidade FROM "
            u"labCentroResponsabilidade C "
            "JOIN labUsuarioCentro UC ON UC.idCentroResponsabilidade = C.idCentroResponsabilidade "
            "WHERE UC.idPessoa = :usuario ORDER BY C.nmCentroResponsabilidade"_s,
            padrao, u"idCentroResponsabilidade"_s, u"nmCentroResponsabilidade"_s, cmb, 0,
            {{u"usuario"_s, Local->idUsuario}});
}

void MontaAtividadesDoCentro(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idCentro) {
    MontaComboSQL(
            q,
            u"SELECT DISTINCT AC.idAtividadeCentro, A.nmAtividade FROM labWorkflowAtividade WA "
            "JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro "
            "JOIN labAtividade A ON A.idAtividade = AC.idAtividade "
            "WHERE AC.idCentroResponsabilidade = :centro ORDER BY A.nmAtividade"_s,
            padrao, u"idAtividadeCentro"_s, u"nmAtividade"_s, cmb, 0, {{u"centro"_s, idCentro}});
}

void MontaStatusOS(db::Query* q, QComboBox* cmb, const QString& padrao) {
    MontaComboSQL(q, u"SELECT idStatusOS, nmStatusOS FROM labStatusOS ORDER BY nmStatusOS"_s,
                  padrao, u"idStatusOS"_s, u"nmStatusOS"_s, cmb);
}

qint64 ChaveCombo(const QComboBox* cmb) {
    return cmb->currentIndex() < 0 ? 0 : cmb->currentData().toLongLong();
}

} // namespace lab
