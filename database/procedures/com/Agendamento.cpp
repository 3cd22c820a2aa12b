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

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

// The rights the agenda's writes need, checked again here for the user who acts.
constexpr int OperacaoNovaData = 100000122;
constexpr int OperacaoAlterarData = 100000244;
constexpr int OperacaoGerarVenda = 100000138;

const QString idAgendaAtendimento = u"@idAgendaAtendimento"_s;
const QString dtAgendamento = u"@dtAgendamento"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUnidade = u"@idUnidade"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString vlMeta = u"@vlMeta"_s;
const QString flCancelado = u"@flCancelado"_s;

const QString idAgendamento = u"@idAgendamento"_s;
const QString idAgenda = u"@idAgenda"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString nmPessoa = u"@nmPessoa"_s;
const QString cdRG = u"@cdRG"_s;
const QString cdCPF = u"@cdCPF"_s;
const QString dtNascimento = u"@dtNascimento"_s;
const QString flMasculino = u"@flMasculino"_s;
const QString flPessoaFisica = u"@flPessoaFisica"_s;
const QString dsApelido = u"@dsApelido"_s;
const QString cdTelefoneC1 = u"@cdTelefoneC1"_s;
const QString cdTelefoneC2 = u"@cdTelefoneC2"_s;
const QString cdTelefoneFixo = u"@cdTelefoneFixo"_s;
const QString dsEmail = u"@dsEmail"_s;
const QString nmFavorecido = u"@nmFavorecido"_s;
const QString idLogradouro = u"@idLogradouro"_s;
const QString nnEndereco = u"@nnEndereco"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString idRepresentanteZorvi = u"@idRepresentanteZorvi"_s;
const QString cdContratoZorvi = u"@cdContratoZorvi"_s;
const QString idVenda = u"@idVenda"_s;
const QString cdVenda = u"@cdVenda"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;

QDateTime dataHora(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return db::parseIsoDateTime(v.toString());
}

const QString sqlAgora = u"SELECT ivelo_now()"_s;

QDateTime agora(ProcContext& c) { return dataHora(c.scalar(sqlAgora)); }

// Digits only: the masks of the forms may send their separators.
QVariant digitosOuNulo(const ProcContext& c, const QString& param) {
    QString d;
    for (const QChar ch : texto(c, param))
        if (ch.isDigit()) d += ch;
    return d.isEmpty() ? QVariant() : QVariant(d);
}

void exigeOperacao(ProcContext& c, int codigo) {
    if (!UsuarioPossuiOperacao(c, chave(c, idUsuario), codigo))
        throw db::Recusa(u"Usuário sem permissão para esta operação!"_s);
}

// ------------------------------------------------------------ service days

struct Dia {
    bool existe = false;
    bool cancelado = false;
    QDate data;
    qint64 idUnidade = 0;
    qint64 idLoja = 0;
};

const QString sqlLeDia = u"SELECT flCancelado, dtAgendamento, idUnidade, idLoja "
                         "FROM tbgAgendaAtendimento WHERE idAgendaAtendimento = :id"_s;

Dia leDia(ProcContext& c, qint64 id) {
    const db::ResultSet r = c.exec(sqlLeDia + c.dialect().forUpdate(), {{u"id"_s, id}});
    Dia d;
    if (r.rowCount() == 0) return d;
    d.existe = true;
    d.cancelado = r.cell(0, 0).toInt() != 0;
    d.data = dataHora(r.cell(0, 1)).date();
    d.idUnidade = r.cell(0, 2).toLongLong();
    d.idLoja = r.cell(0, 3).toLongLong();
    return d;
}

const QStringList parametrosDia{idAgendaAtendimento, dtAgendamento, idLoja, idUnidade,
                                dsObservacao,        idUsuario,     vlMeta};

const QString sqlUnidadeDaLoja = u"SELECT 1 FROM tbgUnidade WHERE idUnidade = :u AND idLoja = :l"_s;

// The values of a new or altered day; refuses a unit of another store and a
// date that is not one.
db::Params valoresDia(ProcContext& c) {
    const QDate dia = dataHora(c.in(dtAgendamento)).date();
    if (!dia.isValid()) throw db::Recusa(u"Selecione a Data do Atendimento!"_s);
    const bool daLoja =
            !c.scalar(sqlUnidadeDaLoja, {{u"u"_s, chave(c, idUnidade)}, {u"l"_s, chave(c, idLoja)}})
                     .isNull();
    if (!daLoja) throw db::Recusa(u"Selecione ao menos uma unidade!"_s);
    const Currency meta = Currency::fromVariant(c.in(vlMeta));
    return {{u"dt"_s, dia.startOfDay()},
            {u"loja"_s, chave(c, idLoja)},
            {u"unidade"_s, chave(c, idUnidade)},
            {u"obs"_s, textoOuNulo(c, dsObservacao)},
            {u"usuario"_s, chaveOuNula(c, idUsuario)},
            {u"meta"_s, meta.raw() == 0 ? QVariant() : meta.toVariant()},
            {u"comp"_s, agenda::Competencia(dia)}};
}

const QString sqlInsereDia =
        u"INSERT INTO tbgAgendaAtendimento (dtAgendamento, idLoja, idUnidade, dsObservacao, "
        "idUsuario, vlMeta, cdCompetencia, flCancelado) VALUES (:dt, :loja, :unidade, :obs, "
        ":usuario, :meta, :comp, 0) RETURNING idAgendaAtendimento"_s;

void SPItbgAgendaAtendimento2(ProcContext& c) {
    exigeOperacao(c, OperacaoNovaData);
    const qint64 id = c.exec(sqlInsereDia, valoresDia(c)).cell(0, 0).toLongLong();
    c.out(idAgendaAtendimento, id);
    c.setRetorno(1);
}

const QString sqlDiaComMarcacoes = u"SELECT 1 FROM comAgendamento WHERE idAgenda = :id"_s;
const QString sqlAlteraDia =
        u"UPDATE tbgAgendaAtendimento SET dtAgendamento = :dt, idLoja = :loja, idUnidade = "
        u":unidade, "
        "dsObservacao = :obs, idUsuario = :usuario, vlMeta = :meta, cdCompetencia = :comp "
        "WHERE idAgendaAtendimento = :id"_s;

void SPUtbgAgendaAtendimento2(ProcContext& c) {
    exigeOperacao(c, OperacaoAlterarData);
    const qint64 id = chave(c, idAgendaAtendimento);
    const Dia dia = leDia(c, id);
    if (!dia.existe) throw db::Recusa(u"Selecione a Data pra Alterar!"_s);
    if (dia.cancelado) throw db::Recusa(u"Agendamento já cancelado, Impossivel Alterar!"_s);
    const db::Params v = valoresDia(c);
    // The bookings of the day stay with their unit.
    const bool comMarcacoes = !c.scalar(sqlDiaComMarcacoes, {{u"id"_s, id}}).isNull();
    if (comMarcacoes && chave(c, idUnidade) != dia.idUnidade)
        throw db::Recusa(u"A data possui agendamentos: a unidade não pode ser alterada!"_s);
    c.exec(sqlAlteraDia, v, {{u"id"_s, id}});
    c.setRetorno(1);
}

const QString sqlCancelaDia =
        u"UPDATE tbgAgendaAtendimento SET flCancelado = 1 WHERE idAgendaAtendimento = :id"_s;

void SPUtbgAgendaAtendimento_Cancelado(ProcContext& c) {
    const qint64 id = chave(c, idAgendaAtendimento);
    const Dia dia = leDia(c, id);
    if (!dia.existe) throw db::Recusa(u"Selecione a agenda que Deseja Cancelar!"_s);
    // Cancelling is final: nothing un-cancels a day.
    if (flag(c, flCancelado) != 1 ||
        !agenda::PermiteCancelar(agenda::StatusDia(dia.cancelado, dia.data, agora(c).date())))
        throw db::Recusa(u"Não é possível cancelar o agendamento selecionado!"_s);
    c.exec(sqlCancelaDia, {{u"id"_s, id}});
    c.setRetorno(1);
}

const QString sqlContaMarcacoes = u"SELECT COUNT(*) FROM comAgendamento WHERE idAgenda = :id"_s;
const QString sqlExcluiDia = u"DELETE FROM tbgAgendaAtendimento WHERE idAgendaAtendimento = :id"_s;

// A day is removed only while nobody is booked on it: its bookings would
// go with it.
void SPDtbgAgendaAtendimento(ProcContext& c) {
    const qint64 id = chave(c, idAgendaAtendimento);
    if (!leDia(c, id).existe) {
        c.setRetorno(-1);
        return;
    }
    const qint64 marcacoes = c.scalar(sqlContaMarcacoes, {{u"id"_s, id}}).toLongLong();
    if (marcacoes > 0)
        throw db::Recusa(
                u"A data possui %1 agendamento(s) e não pode ser removida!"_s.arg(marcacoes));
    c.exec(sqlExcluiDia, {{u"id"_s, id}});
    c.setRetorno(1);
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

const QString sqlLeMarcacao =
        u"SELECT idVenda, idAgenda, idUsuario, idRepresentanteZorvi, nmFavorecido "
        "FROM comAgendamento WHERE idAgendamento = :id"_s;

Marcacao leMarcacao(ProcContext& c, qint64 id) {
    const db::ResultSet r = c.exec(sqlLeMarcacao + c.dialect().forUpdate(), {{u"id"_s, id}});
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
    if (!m.existe) throw db::Recusa(u"Nenhum registro selecionado!"_s);
    if (m.comVenda) throw db::Recusa(u"Registro selecionado Já foi Gerado Venda!"_s);
    return m;
}

// The customer columns every booking write sends.
db::Params valoresCliente(const ProcContext& c) {
    const QVariant masc = c.in(flMasculino);
    const QDateTime nasc = dataHora(c.in(dtNascimento));
    return {{u"nome"_s, textoOuNulo(c, nmPessoa)},
            {u"rg"_s, textoOuNulo(c, cdRG)},
            {u"cpf"_s, digitosOuNulo(c, cdCPF)},
            {u"nasc"_s, nasc.isValid() ? QVariant(nasc.date().startOfDay()) : QVariant()},
            {u"masc"_s, masc.isNull() ? QVariant() : QVariant(masc.toBool() ? 1 : 0)},
            {u"apelido"_s, textoOuNulo(c, dsApelido)},
            {u"c1"_s, digitosOuNulo(c, cdTelefoneC1)},
            {u"c2"_s, digitosOuNulo(c, cdTelefoneC2)},
            {u"fixo"_s, digitosOuNulo(c, cdTelefoneFixo)},
            {u"email"_s, textoOuNulo(c, dsEmail)},
            {u"favorecido"_s, textoOuNulo(c, nmFavorecido)},
            {u"log"_s, chaveOuNula(c, idLogradouro)},
            {u"nn"_s, textoOuNulo(c, nnEndereco)},
            {u"compl"_s, textoOuNulo(c, dsComplemento)},
            {u"rep"_s, chaveOuNula(c, idRepresentanteZorvi)},
            {u"contrato"_s, chaveOuNula(c, cdContratoZorvi)}};
}

const QStringList parametrosCliente{
        nmPessoa,       cdRG,         cdCPF,        dtNascimento,   flMasculino,
        dsApelido,      cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo, dsEmail,
        nmFavorecido,   idLogradouro, nnEndereco,   dsComplemento,  idRepresentanteZorvi,
        cdContratoZorvi};

const QString sqlInsereMarcacao =
        u"INSERT INTO comAgendamento (idAgenda, dtRegistro, idUsuario, idRepresentanteZorvi, "
        "cdContratoZorvi, nmPessoa, cdRG, cdCPF, dtNascimento, flMasculino, dsApelido, "
        "cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo, dsEmail, nmFavorecido, idLogradouro, "
        "nnEndereco, dsComplemento) VALUES (:agenda, ivelo_now(), :usuario, :rep, :contrato, "
        ":nome, :rg, :cpf, :nasc, :masc, :apelido, :c1, :c2, :fixo, :email, :favorecido, "
        ":log, :nn, :compl) RETURNING idAgendamento"_s;

void SPIcomAgendamento2(ProcContext& c) {
    const qint64 agendaId = chave(c, idAgenda);
    const Dia dia = leDia(c, agendaId);
    if (!dia.existe || !agenda::PermiteMarcar(dia.cancelado, dia.data, agora(c)))
        throw db::Recusa(u"Não é possível marcar nesta data!"_s);
    const qint64 id = c.exec(sqlInsereMarcacao, valoresCliente(c),
                             {{u"agenda"_s, agendaId}, {u"usuario"_s, chaveOuNula(c, idUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idAgendamento, id);
    c.setRetorno(1);
}

const QString sqlAlteraMarcacao =
        u"UPDATE comAgendamento SET idRepresentanteZorvi = :rep, cdContratoZorvi = :contrato, "
        "nmPessoa = :nome, cdRG = :rg, cdCPF = :cpf, dtNascimento = :nasc, flMasculino = :masc, "
        "dsApelido = :apelido, cdTelefoneC1 = :c1, cdTelefoneC2 = :c2, cdTelefoneFixo = :fixo, "
        "dsEmail = :email, nmFavorecido = :favorecido, idLogradouro = :log, nnEndereco = :nn, "
        "dsComplemento = :compl WHERE idAgendamento = :id AND idVenda IS NULL"_s;

void SPUcomAgendamento(ProcContext& c) {
    marcacaoAberta(c);
    c.exec(sqlAlteraMarcacao, valoresCliente(c), {{u"id"_s, chave(c, idAgendamento)}});
    c.setRetorno(1);
}

const QString sqlExcluiMarcacao =
        u"DELETE FROM comAgendamento WHERE idAgendamento = :id AND idVenda IS NULL"_s;

void SPDcomAgendamento(ProcContext& c) {
    marcacaoAberta(c);
    const qint64 n = c.exec(sqlExcluiMarcacao, {{u"id"_s, chave(c, idAgendamento)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

const QString sqlMudaDiaDaMarcacao =
        u"UPDATE comAgendamento SET idAgenda = :a WHERE idAgendamento = :id"_s;

void SPUcomAgendamento_idAgenda(ProcContext& c) {
    const Marcacao m = marcacaoAberta(c);
    const Dia destino = leDia(c, chave(c, idAgenda));
    if (!destino.existe || destino.idUnidade != m.dia.idUnidade ||
        !agenda::PermiteRemarcarPara(destino.cancelado, destino.data, agora(c).date()))
        throw db::Recusa(u"Selecione o Novo Horário!"_s);
    c.exec(sqlMudaDiaDaMarcacao,
           {{u"a"_s, chave(c, idAgenda)}, {u"id"_s, chave(c, idAgendamento)}});
    c.setRetorno(1);
}

const QString sqlExistePessoaFisica = u"SELECT 1 FROM tbgPessoaFisica WHERE idPessoa = :p"_s;
const QString sqlPessoaDoCPF = u"SELECT MIN(idPessoa) FROM tbgPessoaFisica WHERE cdCPF = :cpf"_s;

// ------------------------------------------------------------ the sale

// The natural person the sale is made for: the one chosen, else the one the
// CPF already belongs to, else a new registration with the confirmed data and
// the booking's address.
qint64 clienteDaVenda(ProcContext& c) {
    if (const qint64 escolhido = chave(c, idPessoa); escolhido > 0) {
        if (c.scalar(sqlExistePessoaFisica, {{u"p"_s, escolhido}}).isNull())
            throw db::Recusa(u"O cliente selecionado não está cadastrado como pessoa física!"_s);
        return escolhido;
    }
    const QVariant cpf = digitosOuNulo(c, cdCPF);
    if (cpf.isNull()) throw db::Recusa(u"CPF Inválido!"_s);
    const QVariant existente = c.scalar(sqlPessoaDoCPF, {{u"cpf"_s, cpf}});
    if (!existente.isNull()) return existente.toLongLong();
    db::StoredProc sp(&c.conn, u"SPItbgPessoaFisica"_s);
    for (const QString& p : {nmPessoa, cdRG, dsApelido, dsEmail, nnEndereco, dsComplemento})
        sp.ParamByName(p).Value = textoOuNulo(c, p);
    for (const QString& p : {cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo})
        sp.ParamByName(p).Value = digitosOuNulo(c, p);
    sp.ParamByName(cdCPF).Value = cpf;
    sp.ParamByName(dtNascimento).Value = c.in(dtNascimento);
    sp.ParamByName(flMasculino).Value = c.in(flMasculino);
    sp.ParamByName(idLogradouro).Value = chaveOuNula(c, idLogradouro);
    sp.ExecProc();
    const qint64 id = sp.Chave();
    if (id <= 0) throw db::Recusa(u"Campo 'Nome' Obrigatório!"_s);
    return id;
}

const QString sqlLigaVendaAMarcacao = u"UPDATE comAgendamento SET idVenda = :v, cdCPF = :cpf "
                                      "WHERE idAgendamento = :a AND idVenda IS NULL"_s;
const QString sqlCodigoDaVenda = u"SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"_s;

void SPIcomAgendamentoVenda(ProcContext& c) {
    exigeOperacao(c, OperacaoGerarVenda);
    const Marcacao m = leMarcacao(c, chave(c, idAgendamento));
    if (!m.existe) throw db::Recusa(u"Selecione um Agendamento Para Gerar a Venda"_s);
    if (m.comVenda) throw db::Recusa(u"A venda para este agendamento já foi gerada!"_s);
    if (m.dia.cancelado)
        throw db::Recusa(u"A data do agendamento foi cancelada: não é possível gerar a venda!"_s);
    const qint64 cliente = clienteDaVenda(c);

    // The header the sale entry itself writes, so the sale opens
    // there like any other: the day's store and unit, the shop's
    // representative who booked it as the seller.
    db::StoredProc venda(&c.conn, u"SPItbgVenda"_s);
    venda.ParamByName(idVenda).Value = QVariant();
    venda.ParamByName(flPessoaFisica).Value = 1;
    venda.ParamByName(u"@dtVenda"_s).Value = agora(c);
    venda.ParamByName(idPessoa).Value = cliente;
    venda.ParamByName(idLoja).Value = m.dia.idLoja;
    venda.ParamByName(idUnidade).Value = m.dia.idUnidade;
    venda.ParamByName(u"@idVendedor"_s).Value = m.idUsuario > 0 ? m.idUsuario : chave(c, idUsuario);
    venda.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
    venda.ParamByName(nmLoginConectado).Value = texto(c, nmLoginConectado);
    venda.ParamByName(nmFavorecido).Value = m.nmFavorecido;
    venda.ExecProc();
    const qint64 novaVenda = venda.Chave();
    if (novaVenda <= 0) throw db::Recusa(u"Erro ao gerar a venda!"_s);
    if (m.idRepresentante > 0) {
        db::StoredProc zorvi(&c.conn, u"SPUtbgVendaVendedorZorvi"_s);
        zorvi.ParamByName(idVenda).Value = novaVenda;
        zorvi.ParamByName(u"@idVendedorZorvi"_s).Value = m.idRepresentante;
        zorvi.ParamByName(nmLoginConectado).Value = texto(c, nmLoginConectado);
        zorvi.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
        zorvi.ParamByName(u"@Alteracoes"_s).Value = u"Venda gerada pelo agendamento."_s;
        zorvi.ExecProc();
        zorvi.ExigeSucesso(u"Erro ao gerar a venda!"_s);
    }
    // The CPF the user confirmed goes with the sale, never before it.
    const qint64 n = c.exec(sqlLigaVendaAMarcacao, {{u"v"_s, novaVenda},
                                                    {u"cpf"_s, digitosOuNulo(c, cdCPF)},
                                                    {u"a"_s, chave(c, idAgendamento)}})
                             .rowsAffected;
    if (n != 1) throw db::Recusa(u"A venda para este agendamento já foi gerada!"_s);
    c.out(idVenda, novaVenda);
    c.out(cdVenda, c.scalar(sqlCodigoDaVenda, {{u"v"_s, novaVenda}}));
    c.out(idPessoa, cliente);
    c.setRetorno(1);
}

} // namespace

void registerComAgendamento() {
    db::ProcRegistry::add(u"SPItbgAgendaAtendimento2"_s, parametrosDia, SPItbgAgendaAtendimento2);
    db::ProcRegistry::add(u"SPUtbgAgendaAtendimento2"_s, parametrosDia, SPUtbgAgendaAtendimento2);
    db::ProcRegistry::add(u"SPUtbgAgendaAtendimento_Cancelado"_s,
                          {idAgendaAtendimento, flCancelado}, SPUtbgAgendaAtendimento_Cancelado);
    db::ProcRegistry::add(u"SPDtbgAgendaAtendimento"_s, {idAgendaAtendimento},
                          SPDtbgAgendaAtendimento);
    db::ProcRegistry::add(u"SPIcomAgendamento2"_s,
                          QStringList{idAgendamento, idAgenda, idUsuario} + parametrosCliente,
                          SPIcomAgendamento2);
    db::ProcRegistry::add(u"SPUcomAgendamento"_s,
                          QStringList{idAgendamento, idPessoa} + parametrosCliente,
                          SPUcomAgendamento);
    db::ProcRegistry::add(u"SPDcomAgendamento"_s, {idAgendamento}, SPDcomAgendamento);
    db::ProcRegistry::add(u"SPUcomAgendamento_idAgenda"_s, {idAgendamento, idAgenda},
                          SPUcomAgendamento_idAgenda);
    db::ProcRegistry::add(u"SPIcomAgendamentoVenda"_s,
                          {idVenda,      cdVenda,      idAgendamento,  idUsuario,
                           idPessoa,     nmPessoa,     cdRG,           cdCPF,
                           dtNascimento, flMasculino,  flPessoaFisica, dsApelido,
                           cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo, dsEmail,
                           idLogradouro, nnEndereco,   dsComplemento,  nmLoginConectado},
                          SPIcomAgendamentoVenda);
}

} // namespace database
