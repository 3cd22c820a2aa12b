/*
 * Reads, checks and saves lens requests. The measure functions turn typed text into whole
 * hundredths, with no value meaning invalid input. The step queries give a workflow as a list,
 * from which TipoEvento works out what kind of move a save is. GravaSolicitacao uses that answer
 * to write the order, its event and, on some moves, a notification in a single transaction.
 */
#include "Solicitacao.h"
#include "database/procedures/lab/Laboratorio.h"
#include "database/procedures/lab/Medidas.h"
#include "laboratory/workflow/Etapas.h"
#include "platform/db/StoredProc.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lab {

// The position is the index into SolicitacaoLentes::receita and the name, after an @, is the
// procedure parameter. Reordering the names alone would save values under the wrong field.
const std::array<QString, 16> CamposReceita = {
        u"odlEsferico"_s, u"odlCilindrico"_s, u"odlEixo"_s, u"odlDP"_s,
        u"oelEsferico"_s, u"oelCilindrico"_s, u"oelEixo"_s, u"oelDP"_s,
        u"odpEsferico"_s, u"odpCilindrico"_s, u"odpEixo"_s, u"odpDP"_s,
        u"oepEsferico"_s, u"oepCilindrico"_s, u"oepEixo"_s, u"oepDP"_s};
// Pairs by index with SolicitacaoLentes::medidas in the same way.
const std::array<QString, 8> CamposMedidas = {u"Ponte"_s, u"AM"_s, u"AH"_s,  u"AV"_s,
                                              u"DP"_s,    u"CO"_s, u"ALT"_s, u"dbloco"_s};

// Blank is a valid 0, kept apart from nullopt, which means the text could not be read.
std::optional<qint64> MedidaDigitada(const QString& texto) {
    if (texto.trimmed().isEmpty()) return 0;
    return LeMedida(texto);
}

// Zero passes before the range check, so a blank field is accepted although it lies outside the
// limits. Both limits are themselves allowed.
std::optional<qint64> DNPDigitada(const QString& texto) {
    const std::optional<qint64> v = MedidaDigitada(texto);
    if (!v || *v == 0) return v;
    if (*v < DNPMinima || *v > DNPMaxima) return std::nullopt;
    return v;
}

// A blank side counts as 0, so the sum is then the other side alone; one invalid side makes the
// whole result invalid. Sides of 3150 and 3200, when within the limits, give 6350.
std::optional<qint64> DistanciaPupilar(const QString& odlDP, const QString& oelDP) {
    const auto od = DNPDigitada(odlDP);
    const auto oe = DNPDigitada(oelDP);
    if (!od || !oe) return std::nullopt;
    return *od + *oe;
}

// All four values must be in the same unit as the 200: 1800 + 5200 + 3000 - 6200 + 200 = 4000.
// Nothing is clamped, so a large dp can make the result negative.
qint64 DiametroBloco(qint64 ponte, qint64 am, qint64 ah, qint64 dp) {
    return ponte + am + ah - dp + 200;
}

// Rounds rather than truncates: 0.29 * 100 is slightly under 29 in a double, and a plain cast
// would give 28.
qint64 Centesimos(double valor) { return std::llround(valor * 100); }

// An absent cost divides by 1, while a cost of zero has no markup. Revenue 250 over cost 80 is
// 3.125, cut to 312 hundredths and stored as raw 31200. The 128-bit product keeps the
// multiplication by 100 from overflowing.
std::optional<Currency> Markup(Currency receita, const std::optional<Currency>& custo) {
    const Currency base = custo ? *custo : Currency::fromInt(1);
    if (base.raw() == 0) return std::nullopt;
    // Hundredths of the ratio, cut toward zero.
    const __int128 centesimos = static_cast<__int128>(receita.raw()) * 100 / base.raw();
    return Currency::fromRaw(static_cast<int64_t>(centesimos * 100));
}

// Dividing by 100 undoes the last scaling in Markup, so raw 31200 goes to TextoMedida as 312.
QString TextoMarkup(const std::optional<Currency>& markup) {
    if (!markup) return u"N/D"_s;
    return TextoMedida(markup->raw() / 100) + u"%"_s;
}

namespace {
// Cells are read by position, so each query passed here must select id, description, previous,
// current and next flags, activity and order number, in that sequence. A flag is true only when it
// equals 1.
QList<PassoOS> passos(db::Connection& conn, const QString& sql, const QString& parametro,
                      qint64 valor) {
    db::Params p;
    p.ParamByName(parametro).Value = valor;
    const db::ResultSet r = conn.execute(sql, p);
    QList<PassoOS> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << PassoOS{r.cell(i, 0).toLongLong(), r.cell(i, 1).toString().trimmed(),
                       r.cell(i, 2).toInt() == 1, r.cell(i, 3).toInt() == 1,
                       r.cell(i, 4).toInt() == 1, r.cell(i, 5).toInt(),
                       r.cell(i, 6).toInt()};
    return out;
}

// The pointer refers into the caller's list and is good only while that list lives unchanged; null
// means the id is not there.
const PassoOS* busca(const QList<PassoOS>& lista, qint64 id) {
    for (const PassoOS& p : lista)
        if (p.idWorkflowAtividade == id) return &p;
    return nullptr;
}

// Null when no step is flagged as current; callers have to test for it.
const PassoOS* atual(const QList<PassoOS>& lista) {
    for (const PassoOS& p : lista)
        if (p.flAtual) return &p;
    return nullptr;
}
} // namespace

QList<PassoOS> PassosDaOS(db::Connection& conn, qint64 idOS) {
    return passos(conn,
                  u"SELECT idWorkflowAtividade, dsCentro, flAnterior, flAtual, flSeguinte, "
                  u"idAtividade, nnOrdem "
                  "FROM vwWorkflowOS WHERE idOS = :idOS ORDER BY nnOrdem"_s,
                  u"idOS"_s, idOS);
}

// The constants 0, 1, 0 mark the store's first step as current with no neighbours flagged, in the
// column order passos() expects. A store without a workflow gives an empty list, which
// GravaSolicitacao refuses.
QList<PassoOS> PassoInicial(db::Connection& conn, qint64 idLoja) {
    return passos(conn,
                  u"SELECT idWorkflowAtividade, nmCentroAtividade, 0, 1, 0, idAtividade, nnOrdem "
                  "FROM vwWorkflow WHERE idLoja = :idLoja ORDER BY nnOrdem LIMIT 1"_s,
                  u"idLoja"_s, idLoja);
}

// No row makes the scalar null, so one row is enough to answer.
bool HaImagemTipoLente(db::Connection& conn) {
    return !conn.scalar(u"SELECT 1 FROM tbgImagem LIMIT 1"_s).isNull();
}

// The order of the tests decides: first and last steps win over the flags. With steps 10 to 50 and
// the order at 20, going to 10 is an opening, 50 a conclusion, 30 (flagged next) an advance, and
// staying at 20 a change if the order exists. 0 means the move is not allowed.
int TipoEvento(const QList<PassoOS>& lista, qint64 destino, qint64 primeira, qint64 ultima,
               bool existente) {
    const PassoOS* d = busca(lista, destino);
    if (!d) return 0;
    if (destino == primeira) return EventoAbertura;
    if (destino == ultima) return EventoFinalizacao;
    if (d->flSeguinte) return EventoAvanco;
    if (d->flAnterior) return EventoRetorno;
    if (existente && d->flAtual) return EventoAlteracao;
    // Reached by steps that are not flagged neighbours: from 20, a jump to 40 is an advance
    // because only the order numbers are compared. Without a current step, or with equal numbers,
    // there is no direction to give.
    const PassoOS* a = atual(lista);
    if (!a || a->nnOrdem == d->nnOrdem) return 0;
    return d->nnOrdem > a->nnOrdem ? EventoAvanco : EventoRetorno;
}

// The left joins keep the order's row when it has no image, doctor or sale. PF hangs on the
// doctor's person, so flMasculino describes the doctor, while nmPessoa is the sale's person.
QString SqlSolicitacao() {
    return u"SELECT OS.*, I.Imagem, V.cdVenda, C.nmPessoa, PM.nmPessoa AS nmMedico, "
           u"PF.flMasculino, M.cdCRM, M.cdCBOO, "
           "L.nmLoja, formatarCNPJ(L.cdCNPJ) AS cdCNPJ "
           "FROM labOS OS "
           "LEFT JOIN tbgImagem I ON I.idImagem = OS.idImagemLente "
           "LEFT JOIN tbgMedico M ON M.idMedico = OS.idMedico "
           "LEFT JOIN tbgPessoa PM ON PM.idPessoa = M.idPessoa "
           "LEFT JOIN tbgPessoaFisica PF ON PF.idPessoa = M.idPessoa "
           "LEFT JOIN tbgVenda V ON V.idVenda = OS.idVenda "
           "LEFT JOIN tbgPessoa C ON C.idPessoa = V.idPessoa "
           "LEFT JOIN vwLoja L ON L.idLoja = OS.idLoja "
           "WHERE OS.idOS = :idOS"_s;
}

namespace {
// Holds the parameters the insert and update procedures share, so a new common field is added
// once. Both receive StatusOSAberta whatever the destination, and a date not filled in goes as
// null.
void dadosComuns(db::StoredProc& sp, const SolicitacaoLentes& s, qint64 destino) {
    sp.ParamByName(u"@idStatusOS"_s).Value = StatusOSAberta;
    sp.ParamByName(u"@idWorkflowAtividade"_s).Value = destino;
    sp.ParamByName(u"@nmPaciente"_s).Value = s.nmPaciente.trimmed();
    sp.ParamByName(u"@dtPrevisao"_s).Value =
            s.dtPrevisao.isValid() ? QVariant(s.dtPrevisao.startOfDay()) : QVariant();
    sp.ParamByName(u"@nnNFE"_s).Value = s.nnNFE.trimmed();
    sp.ParamByName(u"@idMedico"_s).Value = s.idMedico;
    sp.ParamByName(u"@idArmacao"_s).Value = s.idArmacao;
    sp.ParamByName(u"@idLente"_s).Value = s.idLente;
    sp.ParamByName(u"@dtConsulta"_s).Value =
            s.dtConsulta.isValid() ? QVariant(s.dtConsulta.startOfDay()) : QVariant();
    for (size_t i = 0; i < CamposReceita.size(); ++i)
        sp.ParamByName(u"@"_s + CamposReceita[i]).Value = s.receita[i].trimmed();
    sp.ParamByName(u"@Adicao"_s).Value = TextoMedida(s.adicao);
    for (size_t i = 0; i < CamposMedidas.size(); ++i)
        sp.ParamByName(u"@"_s + CamposMedidas[i]).Value = TextoMedida(s.medidas[i]);
    sp.ParamByName(u"@dsObservacao"_s).Value = s.dsObservacao.trimmed();
    sp.ParamByName(u"@idImagemLente"_s).Value = s.idImagemLente;
}
} // namespace

// Refusals that need no writing come before the transaction. passo.passos has to hold the steps of
// the store s.idLojaOS, because its ids are compared with that store's first and last steps. The
// result is the order's id, new or existing.
qint64 GravaSolicitacao(db::Connection& conn, const SolicitacaoLentes& s,
                        const PassoGravacao& passo, qint64 idLojaUsuario, qint64 idUsuario) {
    if (passo.passos.isEmpty())
        throw db::Recusa(u"A loja da solicitação não tem workflow de laboratório."_s);
    const PassoOS* destino = busca(passo.passos, passo.destino);
    if (!destino) throw db::Recusa(u"Informe o centro atual da solicitação!"_s);
    // The event type follows the workflow of the store the OS belongs to,
    // whoever saves it.
    const auto primeira = PrimeiraEtapa(conn, s.idLojaOS);
    const auto ultima = UltimaEtapa(conn, s.idLojaOS);
    const int tipo =
            TipoEvento(passo.passos, passo.destino, primeira ? primeira->idWorkflowAtividade : 0,
                       ultima ? ultima->idWorkflowAtividade : 0, s.idOS > 0);
    if (tipo == 0)
        throw db::Recusa(u"Não é possível enviar a solicitação para o centro escolhido."_s);

    // Order, event and notification share this transaction; an exception anywhere before Commit
    // leaves none of them committed.
    db::TransactionGuard tx(conn);
    qint64 idOS = s.idOS;
    if (idOS == 0) {
        db::StoredProc sp(&conn, u"SPIlabOS"_s);
        dadosComuns(sp, s, passo.destino);
        // Marked as output before the call so that the new id can be read back after it.
        sp.ParamByName(u"@idOS"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idVenda"_s).Value = s.idVenda;
        // The OS belongs to the store whose workflow it starts in, so its
        // steps are always its own store's.
        sp.ParamByName(u"@idLoja"_s).Value = s.idLojaOS;
        sp.ParamByName(u"@idUsuario"_s).Value = idUsuario;
        sp.ExecProc();
        sp.ExigeAceite(u"A solicitação não pôde ser gravada."_s);
        idOS = sp.ParamByName(u"@idOS"_s).Value.toLongLong();
        // The event and the notification below are keyed by this id, so the save cannot go on
        // without one.
        if (idOS <= 0) throw db::Recusa(u"A solicitação não pôde ser gravada."_s);
    } else {
        // The update does not send sale, store or user; only the insert passes them.
        db::StoredProc sp(&conn, u"SPUlabOS"_s);
        dadosComuns(sp, s, passo.destino);
        sp.ParamByName(u"@idOS"_s).Value = idOS;
        sp.ExecProc();
        sp.ExigeAceite(u"A solicitação não pôde ser gravada."_s);
    }

    db::StoredProc evento(&conn, u"SPIlabEventoOS"_s);
    evento.ParamByName(u"@idEventoOS"_s).Direction = db::ParamDirection::Output;
    // A blank description goes as null, not as empty text.
    evento.ParamByName(u"@dsEvento"_s).Value =
            passo.dsEvento.trimmed().isEmpty() ? QVariant() : QVariant(passo.dsEvento.trimmed());
    evento.ParamByName(u"@idTipoEventoOS"_s).Value = tipo;
    evento.ParamByName(u"@idOS"_s).Value = idOS;
    evento.ParamByName(u"@idWorkFlowAtividadeO"_s).Value = passo.origem;
    evento.ParamByName(u"@idWorkFlowAtividadeD"_s).Value = passo.destino;
    // The event takes the store of the user who saves, which may differ from the order's own store
    // given at the insert.
    evento.ParamByName(u"@idLoja"_s).Value = idLojaUsuario;
    evento.ParamByName(u"@idUsuario"_s).Value = idUsuario;
    evento.ExecProc();
    evento.ExigeSucesso(u"O evento da solicitação não foi gravado; nada foi salvo."_s);

    // The requester hears once, when the OS arrives at the store's check, not
    // at every save while it stays there.
    const PassoOS* origem = busca(passo.passos, passo.origem);
    // An origin absent from the list gives a null pointer and counts as coming from elsewhere, so
    // the move is still an arrival.
    const bool chegaConferencia = destino->idAtividade == AtividadeConferenciaLoja &&
                                  !(origem && origem->idAtividade == AtividadeConferenciaLoja);
    // A new order sends no notification, even if its first step is the store's check.
    if (s.idOS > 0 && chegaConferencia) {
        db::StoredProc aviso(&conn, u"SPIproNotificacao"_s);
        aviso.ParamByName(u"@idNotificacao"_s).Direction = db::ParamDirection::Output;
        // Without a known requester the procedure still runs, with a null user.
        aviso.ParamByName(u"@idUsuarioNotifica"_s).Value =
                s.idUsuarioSolicita > 0 ? QVariant(s.idUsuarioSolicita) : QVariant();
        aviso.ParamByName(u"@idTipoNotificacao"_s).Value = NotificacaoAtividadeOS;
        aviso.ParamByName(u"@idChaveTabela"_s).Value = idOS;
        aviso.ExecProc();
        aviso.ExigeAceite(u"O solicitante da OS não pôde ser notificado; nada foi salvo."_s);
    }
    // Comes after the notification on purpose: if that is refused, the order and its event are not
    // kept either.
    tx.Commit();
    return idOS;
}

} // namespace lab
