// The appointment agenda: service days of a unit, the customers booked on
// them, and the sale of a served booking. What a day allows (cancelled, past)
// is checked here again on the server's clock, so a workstation left open
// since yesterday writes nothing the day no longer allows.
#include "Agenda.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

#include <QDateTime>

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

// The rights the agenda's writes need, checked again here for the user who acts.
constexpr int OperacaoNovaData = 100000122;
constexpr int OperacaoAlterarData = 100000244;
constexpr int OperacaoGerarVenda = 100000138;

const QString idAgendaAtendimento = QStringLiteral("@idAgendaAtendimento");
const QString dtAgendamento = QStringLiteral("@dtAgendamento");
const QString idLoja = QStringLiteral("@idLoja");
const QString idUnidade = QStringLiteral("@idUnidade");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString vlMeta = QStringLiteral("@vlMeta");
const QString flCancelado = QStringLiteral("@flCancelado");

const QString idAgendamento = QStringLiteral("@idAgendamento");
const QString idAgenda = QStringLiteral("@idAgenda");
const QString idPessoa = QStringLiteral("@idPessoa");
const QString nmPessoa = QStringLiteral("@nmPessoa");
const QString cdRG = QStringLiteral("@cdRG");
const QString cdCPF = QStringLiteral("@cdCPF");
const QString dtNascimento = QStringLiteral("@dtNascimento");
const QString flMasculino = QStringLiteral("@flMasculino");
const QString flPessoaFisica = QStringLiteral("@flPessoaFisica");
const QString dsApelido = QStringLiteral("@dsApelido");
const QString cdTelefoneC1 = QStringLiteral("@cdTelefoneC1");
const QString cdTelefoneC2 = QStringLiteral("@cdTelefoneC2");
const QString cdTelefoneFixo = QStringLiteral("@cdTelefoneFixo");
const QString dsEmail = QStringLiteral("@dsEmail");
const QString nmFavorecido = QStringLiteral("@nmFavorecido");
const QString idLogradouro = QStringLiteral("@idLogradouro");
const QString nnEndereco = QStringLiteral("@nnEndereco");
const QString dsComplemento = QStringLiteral("@dsComplemento");
const QString idRepresentanteZorvi = QStringLiteral("@idRepresentanteZorvi");
const QString cdContratoZorvi = QStringLiteral("@cdContratoZorvi");
const QString idVenda = QStringLiteral("@idVenda");
const QString cdVenda = QStringLiteral("@cdVenda");
const QString nmLoginConectado = QStringLiteral("@nmLoginConectado");

QDateTime dataHora(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return db::parseIsoDateTime(v.toString());
}

QDateTime agora(ProcContext& c) { return dataHora(c.scalar(QStringLiteral("SELECT ivelo_now()"))); }

// Digits only: the masks of the forms may send their separators.
QVariant digitosOuNulo(const ProcContext& c, const QString& param) {
    QString d;
    for (const QChar ch : texto(c, param))
        if (ch.isDigit()) d += ch;
    return d.isEmpty() ? QVariant() : QVariant(d);
}

void exigeOperacao(ProcContext& c, int codigo) {
    if (!UsuarioPossuiOperacao(c, chave(c, idUsuario), codigo))
        throw db::Recusa(QStringLiteral("Usuário sem permissão para esta operação!"));
}

// ------------------------------------------------------------ service days

struct Dia {
    bool existe = false;
    bool cancelado = false;
    QDate data;
    qint64 idUnidade = 0;
    qint64 idLoja = 0;
};

Dia leDia(ProcContext& c, qint64 id) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT flCancelado, dtAgendamento, idUnidade, idLoja FROM tbgAgendaAtendimento "
                                                  "WHERE idAgendaAtendimento = :id") + c.dialect().forUpdate(),
                                   {{QStringLiteral("id"), id}});
    Dia d;
    if (r.rowCount() == 0) return d;
    d.existe = true;
    d.cancelado = r.cell(0, 0).toInt() != 0;
    d.data = dataHora(r.cell(0, 1)).date();
    d.idUnidade = r.cell(0, 2).toLongLong();
    d.idLoja = r.cell(0, 3).toLongLong();
    return d;
}

// The values of a new or altered day; refuses a unit of another store and a
// date that is not one.
Valores valoresDia(ProcContext& c) {
    const QDate dia = dataHora(c.in(dtAgendamento)).date();
    if (!dia.isValid()) throw db::Recusa(QStringLiteral("Selecione a Data do Atendimento!"));
    const bool daLoja = !c.scalar(QStringLiteral("SELECT 1 FROM tbgUnidade WHERE idUnidade = :u AND idLoja = :l"),
                                  {{QStringLiteral("u"), chave(c, idUnidade)}, {QStringLiteral("l"), chave(c, idLoja)}})
                             .isNull();
    if (!daLoja) throw db::Recusa(QStringLiteral("Selecione ao menos uma unidade!"));
    const Currency meta = Currency::fromVariant(c.in(vlMeta));
    Valores v;
    v(QStringLiteral("dt"), dia.startOfDay())
     (QStringLiteral("loja"), chave(c, idLoja))
     (QStringLiteral("unidade"), chave(c, idUnidade))
     (QStringLiteral("obs"), textoOuNulo(c, dsObservacao))
     (QStringLiteral("usuario"), chaveOuNula(c, idUsuario))
     (QStringLiteral("meta"), meta.raw() == 0 ? QVariant() : meta.toVariant())
     (QStringLiteral("comp"), agenda::Competencia(dia));
    return v;
}

void registraDias() {
    const QStringList parametros{idAgendaAtendimento, dtAgendamento, idLoja, idUnidade, dsObservacao, idUsuario, vlMeta};

    db::ProcRegistry::add(QStringLiteral("SPItbgAgendaAtendimento2"), parametros, [](ProcContext& c) {
        exigeOperacao(c, OperacaoNovaData);
        const Valores v = valoresDia(c);
        const qint64 id = c.conn.execute(QStringLiteral("INSERT INTO tbgAgendaAtendimento (dtAgendamento, idLoja, idUnidade, "
                                                        "dsObservacao, idUsuario, vlMeta, cdCompetencia, flCancelado) "
                                                        "VALUES (:dt, :loja, :unidade, :obs, :usuario, :meta, :comp, 0) "
                                                        "RETURNING idAgendaAtendimento"),
                                         v.params())
                              .cell(0, 0)
                              .toLongLong();
        c.out(idAgendaAtendimento, id);
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgAgendaAtendimento2"), parametros, [](ProcContext& c) {
        exigeOperacao(c, OperacaoAlterarData);
        const qint64 id = chave(c, idAgendaAtendimento);
        const Dia dia = leDia(c, id);
        if (!dia.existe) throw db::Recusa(QStringLiteral("Selecione a Data pra Alterar!"));
        if (dia.cancelado) throw db::Recusa(QStringLiteral("Agendamento já cancelado, Impossivel Alterar!"));
        Valores v = valoresDia(c);
        // The bookings of the day stay with their unit.
        const bool comMarcacoes = !c.scalar(QStringLiteral("SELECT 1 FROM comAgendamento WHERE idAgenda = :id"),
                                            {{QStringLiteral("id"), id}})
                                       .isNull();
        if (comMarcacoes && chave(c, idUnidade) != dia.idUnidade)
            throw db::Recusa(QStringLiteral("A data possui agendamentos: a unidade não pode ser alterada!"));
        v(QStringLiteral("id"), id);
        c.conn.execute(QStringLiteral("UPDATE tbgAgendaAtendimento SET dtAgendamento = :dt, idLoja = :loja, idUnidade = :unidade, "
                                      "dsObservacao = :obs, idUsuario = :usuario, vlMeta = :meta, cdCompetencia = :comp "
                                      "WHERE idAgendaAtendimento = :id"),
                       v.params());
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgAgendaAtendimento_Cancelado"), {idAgendaAtendimento, flCancelado},
                          [](ProcContext& c) {
        const qint64 id = chave(c, idAgendaAtendimento);
        const Dia dia = leDia(c, id);
        if (!dia.existe) throw db::Recusa(QStringLiteral("Selecione a agenda que Deseja Cancelar!"));
        // Cancelling is final: nothing un-cancels a day.
        if (flag(c, flCancelado) != 1 ||
            !agenda::PermiteCancelar(agenda::StatusDia(dia.cancelado, dia.data, agora(c).date())))
            throw db::Recusa(QStringLiteral("Não é possível cancelar o agendamento selecionado!"));
        c.exec(QStringLiteral("UPDATE tbgAgendaAtendimento SET flCancelado = 1 WHERE idAgendaAtendimento = :id"),
               {{QStringLiteral("id"), id}});
        c.setRetorno(1);
    });

    // A day is removed only while nobody is booked on it: its bookings would
    // go with it.
    db::ProcRegistry::add(QStringLiteral("SPDtbgAgendaAtendimento"), {idAgendaAtendimento}, [](ProcContext& c) {
        const qint64 id = chave(c, idAgendaAtendimento);
        if (!leDia(c, id).existe) {
            c.setRetorno(-1);
            return;
        }
        const qint64 marcacoes = c.scalar(QStringLiteral("SELECT COUNT(*) FROM comAgendamento WHERE idAgenda = :id"),
                                          {{QStringLiteral("id"), id}})
                                     .toLongLong();
        if (marcacoes > 0)
            throw db::Recusa(QStringLiteral("A data possui %1 agendamento(s) e não pode ser removida!").arg(marcacoes));
        c.exec(QStringLiteral("DELETE FROM tbgAgendaAtendimento WHERE idAgendaAtendimento = :id"), {{QStringLiteral("id"), id}});
        c.setRetorno(1);
    });
}

// ------------------------------------------------------------ bookings

// The appointment, locked, with its day; refused once it has a sale.
struct Marcacao {
    bool existe = false;
    bool comVenda = false;
    qint64 idAgenda = 0;
    qint64 idUsuario = 0;
    qint64 idRepresentante = 0;
    QVariant nmFavorecido;
    Dia dia;
};

Marcacao leMarcacao(ProcContext& c, qint64 id) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT idVenda, idAgenda, idUsuario, idRepresentanteZorvi, nmFavorecido "
                                                  "FROM comAgendamento WHERE idAgendamento = :id") + c.dialect().forUpdate(),
                                   {{QStringLiteral("id"), id}});
    Marcacao m;
    if (r.rowCount() == 0) return m;
    m.existe = true;
    m.comVenda = !r.cell(0, 0).isNull();
    m.idAgenda = r.cell(0, 1).toLongLong();
    m.idUsuario = r.cell(0, 2).toLongLong();
    m.idRepresentante = r.cell(0, 3).toLongLong();
    m.nmFavorecido = r.cell(0, 4);
    m.dia = leDia(c, m.idAgenda);
    return m;
}

Marcacao marcacaoAberta(ProcContext& c) {
    const Marcacao m = leMarcacao(c, chave(c, idAgendamento));
    if (!m.existe) throw db::Recusa(QStringLiteral("Nenhum registro selecionado!"));
    if (m.comVenda) throw db::Recusa(QStringLiteral("Registro selecionado Já foi Gerado Venda!"));
    return m;
}

// The customer columns every booking write sends.
void valoresCliente(const ProcContext& c, Valores& v) {
    const QVariant masc = c.in(flMasculino);
    const QDateTime nasc = dataHora(c.in(dtNascimento));
    v(QStringLiteral("nome"), textoOuNulo(c, nmPessoa))
     (QStringLiteral("rg"), textoOuNulo(c, cdRG))
     (QStringLiteral("cpf"), digitosOuNulo(c, cdCPF))
     (QStringLiteral("nasc"), nasc.isValid() ? QVariant(nasc.date().startOfDay()) : QVariant())
     (QStringLiteral("masc"), masc.isNull() ? QVariant() : QVariant(masc.toBool() ? 1 : 0))
     (QStringLiteral("apelido"), textoOuNulo(c, dsApelido))
     (QStringLiteral("c1"), digitosOuNulo(c, cdTelefoneC1))
     (QStringLiteral("c2"), digitosOuNulo(c, cdTelefoneC2))
     (QStringLiteral("fixo"), digitosOuNulo(c, cdTelefoneFixo))
     (QStringLiteral("email"), textoOuNulo(c, dsEmail))
     (QStringLiteral("favorecido"), textoOuNulo(c, nmFavorecido))
     (QStringLiteral("log"), chaveOuNula(c, idLogradouro))
     (QStringLiteral("nn"), textoOuNulo(c, nnEndereco))
     (QStringLiteral("compl"), textoOuNulo(c, dsComplemento))
     (QStringLiteral("rep"), chaveOuNula(c, idRepresentanteZorvi))
     (QStringLiteral("contrato"), chaveOuNula(c, cdContratoZorvi));
}

const QStringList parametrosCliente{nmPessoa, cdRG, cdCPF, dtNascimento, flMasculino, dsApelido, cdTelefoneC1, cdTelefoneC2,
                                    cdTelefoneFixo, dsEmail, nmFavorecido, idLogradouro, nnEndereco, dsComplemento,
                                    idRepresentanteZorvi, cdContratoZorvi};

void registraMarcacoes() {
    db::ProcRegistry::add(QStringLiteral("SPIcomAgendamento2"), QStringList{idAgendamento, idAgenda, idUsuario} + parametrosCliente,
                          [](ProcContext& c) {
        const qint64 agendaId = chave(c, idAgenda);
        const Dia dia = leDia(c, agendaId);
        if (!dia.existe || !agenda::PermiteMarcar(dia.cancelado, dia.data, agora(c)))
            throw db::Recusa(QStringLiteral("Não é possível marcar nesta data!"));
        Valores v;
        valoresCliente(c, v);
        v(QStringLiteral("agenda"), agendaId)(QStringLiteral("usuario"), chaveOuNula(c, idUsuario));
        const qint64 id = c.conn.execute(
            QStringLiteral("INSERT INTO comAgendamento (idAgenda, dtRegistro, idUsuario, idRepresentanteZorvi, cdContratoZorvi, "
                           "nmPessoa, cdRG, cdCPF, dtNascimento, flMasculino, dsApelido, cdTelefoneC1, cdTelefoneC2, "
                           "cdTelefoneFixo, dsEmail, nmFavorecido, idLogradouro, nnEndereco, dsComplemento) "
                           "VALUES (:agenda, ivelo_now(), :usuario, :rep, :contrato, :nome, :rg, :cpf, :nasc, :masc, :apelido, "
                           ":c1, :c2, :fixo, :email, :favorecido, :log, :nn, :compl) RETURNING idAgendamento"),
            v.params()).cell(0, 0).toLongLong();
        c.out(idAgendamento, id);
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPUcomAgendamento"), QStringList{idAgendamento, idPessoa} + parametrosCliente,
                          [](ProcContext& c) {
        marcacaoAberta(c);
        Valores v;
        valoresCliente(c, v);
        v(QStringLiteral("id"), chave(c, idAgendamento));
        c.conn.execute(QStringLiteral("UPDATE comAgendamento SET idRepresentanteZorvi = :rep, cdContratoZorvi = :contrato, "
                                      "nmPessoa = :nome, cdRG = :rg, cdCPF = :cpf, dtNascimento = :nasc, flMasculino = :masc, "
                                      "dsApelido = :apelido, cdTelefoneC1 = :c1, cdTelefoneC2 = :c2, cdTelefoneFixo = :fixo, "
                                      "dsEmail = :email, nmFavorecido = :favorecido, idLogradouro = :log, nnEndereco = :nn, "
                                      "dsComplemento = :compl WHERE idAgendamento = :id AND idVenda IS NULL"),
                       v.params());
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPDcomAgendamento"), {idAgendamento}, [](ProcContext& c) {
        marcacaoAberta(c);
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comAgendamento WHERE idAgendamento = :id AND idVenda IS NULL"),
                                {{QStringLiteral("id"), chave(c, idAgendamento)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : -1);
    });

    db::ProcRegistry::add(QStringLiteral("SPUcomAgendamento_idAgenda"), {idAgendamento, idAgenda}, [](ProcContext& c) {
        const Marcacao m = marcacaoAberta(c);
        const Dia destino = leDia(c, chave(c, idAgenda));
        if (!destino.existe || destino.idUnidade != m.dia.idUnidade ||
            !agenda::PermiteRemarcarPara(destino.cancelado, destino.data, agora(c).date()))
            throw db::Recusa(QStringLiteral("Selecione o Novo Horário!"));
        c.exec(QStringLiteral("UPDATE comAgendamento SET idAgenda = :a WHERE idAgendamento = :id"),
               {{QStringLiteral("a"), chave(c, idAgenda)}, {QStringLiteral("id"), chave(c, idAgendamento)}});
        c.setRetorno(1);
    });
}

// ------------------------------------------------------------ the sale

// The natural person the sale is made for: the one chosen, else the one the
// CPF already belongs to, else a new registration with the confirmed data and
// the booking's address.
qint64 clienteDaVenda(ProcContext& c) {
    if (const qint64 escolhido = chave(c, idPessoa); escolhido > 0) {
        if (c.scalar(QStringLiteral("SELECT 1 FROM tbgPessoaFisica WHERE idPessoa = :p"), {{QStringLiteral("p"), escolhido}}).isNull())
            throw db::Recusa(QStringLiteral("O cliente selecionado não está cadastrado como pessoa física!"));
        return escolhido;
    }
    const QVariant cpf = digitosOuNulo(c, cdCPF);
    if (cpf.isNull()) throw db::Recusa(QStringLiteral("CPF Inválido!"));
    const QVariant existente = c.scalar(QStringLiteral("SELECT MIN(idPessoa) FROM tbgPessoaFisica WHERE cdCPF = :cpf"),
                                        {{QStringLiteral("cpf"), cpf}});
    if (!existente.isNull()) return existente.toLongLong();
    db::StoredProc sp(&c.conn, QStringLiteral("SPItbgPessoaFisica"));
    for (const QString& p : {nmPessoa, cdRG, dsApelido, dsEmail, nnEndereco, dsComplemento})
        sp.ParamByName(p).Value = textoOuNulo(c, p);
    for (const QString& p : {cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo}) sp.ParamByName(p).Value = digitosOuNulo(c, p);
    sp.ParamByName(cdCPF).Value = cpf;
    sp.ParamByName(dtNascimento).Value = c.in(dtNascimento);
    sp.ParamByName(flMasculino).Value = c.in(flMasculino);
    sp.ParamByName(idLogradouro).Value = chaveOuNula(c, idLogradouro);
    sp.ExecProc();
    const qint64 id = sp.Chave();
    if (id <= 0) throw db::Recusa(QStringLiteral("Campo 'Nome' Obrigatório!"));
    return id;
}

void registraVenda() {
    db::ProcRegistry::add(
        QStringLiteral("SPIcomAgendamentoVenda"),
        {idVenda, cdVenda, idAgendamento, idUsuario, idPessoa, nmPessoa, cdRG, cdCPF, dtNascimento, flMasculino, flPessoaFisica,
         dsApelido, cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo, dsEmail, idLogradouro, nnEndereco, dsComplemento, nmLoginConectado},
        [](ProcContext& c) {
            exigeOperacao(c, OperacaoGerarVenda);
            const Marcacao m = leMarcacao(c, chave(c, idAgendamento));
            if (!m.existe) throw db::Recusa(QStringLiteral("Selecione um Agendamento Para Gerar a Venda"));
            if (m.comVenda) throw db::Recusa(QStringLiteral("A venda para este agendamento já foi gerada!"));
            if (m.dia.cancelado)
                throw db::Recusa(QStringLiteral("A data do agendamento foi cancelada: não é possível gerar a venda!"));
            const qint64 cliente = clienteDaVenda(c);

            // The header the sale entry itself writes, so the sale opens
            // there like any other: the day's store and unit, the shop's
            // representative who booked it as the seller.
            db::StoredProc venda(&c.conn, QStringLiteral("SPItbgVenda"));
            venda.ParamByName(idVenda).Value = QVariant();
            venda.ParamByName(flPessoaFisica).Value = 1;
            venda.ParamByName(QStringLiteral("@dtVenda")).Value = agora(c);
            venda.ParamByName(idPessoa).Value = cliente;
            venda.ParamByName(idLoja).Value = m.dia.idLoja;
            venda.ParamByName(idUnidade).Value = m.dia.idUnidade;
            venda.ParamByName(QStringLiteral("@idVendedor")).Value = m.idUsuario > 0 ? m.idUsuario : chave(c, idUsuario);
            venda.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
            venda.ParamByName(nmLoginConectado).Value = texto(c, nmLoginConectado);
            venda.ParamByName(nmFavorecido).Value = m.nmFavorecido;
            venda.ExecProc();
            const qint64 novaVenda = venda.Chave();
            if (novaVenda <= 0) throw db::Recusa(QStringLiteral("Erro ao gerar a venda!"));
            if (m.idRepresentante > 0) {
                db::StoredProc zorvi(&c.conn, QStringLiteral("SPUtbgVendaVendedorZorvi"));
                zorvi.ParamByName(idVenda).Value = novaVenda;
                zorvi.ParamByName(QStringLiteral("@idVendedorZorvi")).Value = m.idRepresentante;
                zorvi.ParamByName(nmLoginConectado).Value = texto(c, nmLoginConectado);
                zorvi.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
                zorvi.ParamByName(QStringLiteral("@Alteracoes")).Value = QStringLiteral("Venda gerada pelo agendamento.");
                zorvi.ExecProc();
                zorvi.ExigeSucesso(QStringLiteral("Erro ao gerar a venda!"));
            }
            // The CPF the user confirmed goes with the sale, never before it.
            const qint64 n = c.exec(QStringLiteral("UPDATE comAgendamento SET idVenda = :v, cdCPF = :cpf "
                                                   "WHERE idAgendamento = :a AND idVenda IS NULL"),
                                    {{QStringLiteral("v"), novaVenda},
                                     {QStringLiteral("cpf"), digitosOuNulo(c, cdCPF)},
                                     {QStringLiteral("a"), chave(c, idAgendamento)}})
                                 .rowsAffected;
            if (n != 1) throw db::Recusa(QStringLiteral("A venda para este agendamento já foi gerada!"));
            c.out(idVenda, novaVenda);
            c.out(cdVenda, c.scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), novaVenda}}));
            c.out(idPessoa, cliente);
            c.setRetorno(1);
        });
}

} // namespace

void registerComAgendamento() {
    registraDias();
    registraMarcacoes();
    registraVenda();
}

} // namespace database
