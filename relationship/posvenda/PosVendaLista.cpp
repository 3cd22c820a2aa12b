#include "PosVendaLista.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace posvenda {

namespace {

// One row per sale with what the call centre shows and filters by.
QString sqlLinhasVenda(const db::Dialect& d) {
    return u"SELECT V.idVenda, V.cdVenda, V.dtVenda, V.idStatusFinanceiro AS idStatus, "
           u"V.nmFavorecido, "
           "L.idLoja, L.nmLoja, L.nmRazaoSocial, UN.idUnidade, UN.nmUnidade, U.idUsuario, "
           "U.NomeEUsuario, "
           "PV.idPosVenda, PV.dtInicio, PV.dtFim, COALESCE(PV.idStatusPosVenda, 6) AS "
           "idStatusPosVenda, "
           "COALESCE(SP.nmStatusPosVenda, 'PENDENTE') AS nmStatusPosVenda, COALESCE(SP.nnImagem, "
           "0) AS nnImagem, "
           "COALESCE(SP.flPermiteResponder, 0) AS flPermiteResponder, "
           "(SELECT COUNT(*) FROM vwFatura F WHERE F.idVenda = V.idVenda AND F.dtPago IS NULL) AS "
           "qtAbertas, "
           "PF.idPessoa, PF.nmPessoa, PF.flMasculino, PF.cdCPF, PF.dsEmail, PF.cdTelefoneC1, "
           "PF.cdTelefoneC2, PF.cdTelefoneFixo, "
           "CASE WHEN EXISTS (SELECT 1 FROM comObservacoesCobranca O WHERE O.idVenda = V.idVenda AND "_s +
           d.dateOnly(u"O.dtLembrete"_s) + u" = "_s + d.today() +
           u") THEN 1 ELSE 0 END AS qtLembretes, "
           "CASE WHEN EXISTS (SELECT 1 FROM comFeedback FP JOIN comTipoFeedback TP ON "
           "TP.idTipoFeedback = FP.idTipoFeedback "
           "WHERE FP.idVenda = V.idVenda AND TP.flNegativo = 0) THEN 1 ELSE 0 END AS "
           "qtFeedbackPositivo, "
           "CASE WHEN EXISTS (SELECT 1 FROM comFeedback FN JOIN comTipoFeedback TN ON "
           "TN.idTipoFeedback = FN.idTipoFeedback "
           "WHERE FN.idVenda = V.idVenda AND TN.flNegativo = 1) THEN 1 ELSE 0 END AS "
           "qtFeedbackNegativo, "
           "(SELECT COUNT(*) FROM comPosVendaResposta R WHERE R.idPosVenda = PV.idPosVenda AND "
           "R.nnSatisfacao < 2) AS qtInsatisfacao, "
           "FB.idFeedback, FB.idTipoFeedback "
           "FROM tbgVenda V "
           "JOIN vwPessoaFisica PF ON PF.idPessoa = V.idPessoa "
           "JOIN vwLoja L ON L.idLoja = V.idLoja "
           "JOIN vwUsuario U ON U.idUsuario = V.idUsuario "
           "LEFT JOIN tbgUnidade UN ON UN.idUnidade = V.idUnidade "
           "LEFT JOIN comPosVenda PV ON PV.idVenda = V.idVenda "
           "LEFT JOIN comStatusPosVenda SP ON SP.idStatusPosVenda = COALESCE(PV.idStatusPosVenda, "
           "6) "
           "LEFT JOIN comFeedback FB ON FB.idFeedback = PV.idFeedback"_s;
}

} // namespace

void MontaConsultaVendas(db::Query& q, const FiltroVendas& f) {
    const db::Dialect& d = q.connection()->dialect();
    QStringList condicoes{u"X.idLoja IN "_s + db::Dialect::inList(f.Lojas)};
    if (f.Lembretes) {
        condicoes << u"X.qtLembretes > 0"_s;
    } else {
        if (f.idLoja > 0) condicoes << u"X.idLoja = "_s + QString::number(f.idLoja);
        if (f.idUnidade > 0) condicoes << u"X.idUnidade = "_s + QString::number(f.idUnidade);
        if (f.SomenteAtendimento) condicoes << u"X.idUnidade IS NOT NULL"_s;
        if (f.cdVenda > 0) condicoes << u"X.cdVenda = :cdVenda"_s;
        if (f.idStatus == StatusAtendidaSemFeedback)
            condicoes << u"X.idStatusPosVenda = "_s + QString::number(StatusConcluida) +
                                 u" AND X.idFeedback IS NULL"_s;
        else if (f.idStatus > 0)
            condicoes << u"X.idStatusPosVenda = "_s + QString::number(f.idStatus);
        if (f.SomenteInsatisfacao) condicoes << u"X.qtInsatisfacao > 0"_s;
        switch (f.Feedback) {
        case FeedbackVendas::Positivo: condicoes << u"X.qtFeedbackPositivo > 0"_s; break;
        case FeedbackVendas::Negativo: condicoes << u"X.qtFeedbackNegativo > 0"_s; break;
        case FeedbackVendas::SemFeedback:
            condicoes << u"X.qtFeedbackPositivo = 0 AND X.qtFeedbackNegativo = 0"_s;
            break;
        case FeedbackVendas::Todos: break;
        }
        if (f.Inicio && f.Fim)
            condicoes << u"X.dtVenda >= :dtInicio AND X.dtVenda < :dtFimMaisUm"_s;
    }
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(u"SELECT X.* FROM ("_s + sqlLinhasVenda(d) + u") X WHERE "_s +
                  condicoes.join(u" AND "_s) + u" ORDER BY X.dtVenda DESC, X.idVenda DESC"_s);
    if (!f.Lembretes) {
        if (f.cdVenda > 0) q.ParamByName(u"cdVenda"_s).Value = f.cdVenda;
        if (f.Inicio && f.Fim) {
            q.ParamByName(u"dtInicio"_s).Value = QDateTime(*f.Inicio, QTime(0, 0));
            q.ParamByName(u"dtFimMaisUm"_s).Value = QDateTime(f.Fim->addDays(1), QTime(0, 0));
        }
    }
}

CorFatura CorDaFatura(const QDate& vencimento, bool paga, bool dispensada, const QDate& hoje) {
    if (dispensada) return CorFatura::Dispensada;
    if (paga || !vencimento.isValid()) return CorFatura::Padrao;
    if (vencimento < hoje) return CorFatura::Vencida;
    if (vencimento == hoje) return CorFatura::VenceHoje;
    return CorFatura::Padrao;
}

} // namespace posvenda
