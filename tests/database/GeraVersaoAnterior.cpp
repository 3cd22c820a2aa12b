// Writes tests/data/atualizacao/versao_anterior_<engine>.sql: a small chain's
// database as the previous release (1.0.0.0, migrations up to 1060) leaves
// it, for the upgrade tests. Not run with the suite; to make the files again:
//
//   cd build/tests/database
//   QT_QPA_PLATFORM=offscreen IVELO_GERA_VERSAO_ANTERIOR=1 IVELO_SOURCE_DIR=$PWD/../../.. \
//       IVELO_TEST_DB=sqlite ./test_database --gtest_also_run_disabled_tests \
//       --gtest_filter='*GeraVersaoAnterior*'
//
// and again with IVELO_TEST_DB=postgres and the IVELO_TEST_PG* variables of a
// server (ivelo.sh's start_pg). The rows are written by the writers the
// users run (sales, the cash desk, reversals, waivers, bank returns, stock,
// service orders) on a fixed clock, so a run writes the same file; rows that
// an older release wrote otherwise are then put as it left them (the comment
// "Rows an older release wrote otherwise" says which and why). The files
// were made on the tree of the release after 1.0.0.0, whose writers still
// wrote these rows as 1.0.0.0 did; make them again only to move the upgrade
// tests to a newer previous release.
#include "BaseAnterior.h"
#include "IveloTest.h"
#include "TestDatabase.h"
#include "core/Movimentos.h"
#include "database/UsuarioConectado.h"
#include "platform/db/StoredProc.h"
#include "platform/db/SqlText.h"
#include "receivables/cashdesk/Estorno.h"
#include "receivables/collection/Dispensas.h"
#include "receivables/ledger/Carne.h"

#include <QFile>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class GeraVersaoAnterior : public IveloTest {
protected:
    db::ConnectionSettings novoBanco() override {
        return TestDatabase::createAt(baseanterior::migracoes());
    }

    // Runs a procedure with the named values; its @Retorno, and the output
    // `saida` when asked.
    QVariant proc(const QString& nome, std::initializer_list<std::pair<QString, QVariant>> valores,
                  const QString& saida = {}, QVariant* valorSaida = nullptr) {
        db::StoredProc sp(&conn(), nome);
        for (const auto& [k, v] : valores) sp.ParamByName(k).Value = v;
        if (!saida.isEmpty()) sp.ParamByName(saida).Direction = db::ParamDirection::InputOutput;
        sp.ExecProc();
        if (valorSaida) *valorSaida = sp.ParamByName(saida).Value;
        return sp.Retorno();
    }

    void dia(const QDate& d, int hora = 10) {
        agora = QDateTime(d, QTime(hora, 0));
        setClock(agora);
    }

    int usuario(const QString& nome, const QString& login, int loja, const QList<int>& operacoes) {
        const int id = scalar(u"INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES (:n, 1) "
                              "RETURNING idPessoa"_s,
                              {{u"n"_s, nome}})
                               .toInt();
        exec(u"INSERT INTO tbgPessoaFisica (idPessoa) VALUES (:id)"_s, {{u"id"_s, id}});
        // A digest of no password: nobody logs in with these users.
        exec(u"INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, idLoja) VALUES (:id, :l, "
             "'-', :loja)"_s,
             {{u"id"_s, id}, {u"l"_s, login}, {u"loja"_s, loja}});
        for (int l : lojas)
            exec(u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"_s,
                 {{u"u"_s, id}, {u"l"_s, l}});
        concedeNoGrupo(id, operacoes, u"GRUPO "_s + login.toUpper());
        return id;
    }

    int pessoaFisica(const QString& nome, const QString& cpf) {
        QVariant id;
        proc(u"SPItbgPessoaFisica"_s, {{u"@nmPessoa"_s, nome}, {u"@cdCPF"_s, cpf}}, u"@idPessoa"_s,
             &id);
        return id.toInt();
    }

    int pessoaJuridica(const QString& nome, const QString& cnpj) {
        QVariant id;
        proc(u"SPItbgPessoaJuridica2"_s,
             {{u"@nmPessoa"_s, nome},
              {u"@nmRazaoSocial"_s, nome + u" LTDA"_s},
              {u"@cdCNPJ"_s, cnpj}},
             u"@idPessoa"_s, &id);
        return id.toInt();
    }

    int produto(const QString& codigo, const QString& descricao, const char* venda) {
        return scalar(u"INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, "
                      "vlVenda, vlCusto, NCM, sgUnidade, idStatus) VALUES (:c, :d, :r, 1, :v, "
                      ":v, '90041000', 'UN', 1) RETURNING idProduto"_s,
                      {{u"c"_s, codigo},
                       {u"d"_s, descricao},
                       {u"r"_s, u"REF "_s + codigo},
                       {u"v"_s, QString::fromLatin1(venda)}})
                .toInt();
    }

    // A sale of one product line, with its instalments of a booklet.
    struct Venda {
        int id = 0;
        QList<int> faturas;
    };
    Venda venda(int loja, int cliente, int idProduto, const char* valor,
                const QList<std::pair<QDate, const char*>>& parcelas) {
        Venda v;
        QVariant id;
        proc(u"SPItbgVenda"_s,
             {{u"@flPessoaFisica"_s, 1},
              {u"@dtVenda"_s, agora},
              {u"@idPessoa"_s, cliente},
              {u"@idLoja"_s, loja},
              {u"@idVendedor"_s, vendedor},
              {u"@idUsuario"_s, vendedor},
              {u"@nmLoginConectado"_s, u"vendedor"_s}},
             u"@idVenda"_s, &id);
        v.id = id.toInt();
        EXPECT_GT(v.id, 0);
        const QVariant linha = scalar(
                u"SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s,
                {{u"p"_s, idProduto}, {u"l"_s, loja}});
        EXPECT_GT(proc(u"SPItbgVendaProduto"_s,
                       {{u"@idVenda"_s, v.id},
                        {u"@idProdutoLoja"_s, linha},
                        {u"@qtProduto"_s, 1},
                        {u"@vlVenda"_s, QString::fromLatin1(valor)},
                        {u"@vlDesconto"_s, 0},
                        {u"@idUsuario"_s, vendedor}},
                       u"@idVendaProduto"_s)
                          .toInt(),
                  0);
        int n = 0;
        for (const auto& [vencimento, parcela] : parcelas) {
            QVariant f;
            proc(u"SPItbgFatura"_s,
                 {{u"@idVenda"_s, v.id},
                  {u"@idFormaPagamento"_s, carne},
                  {u"@cdReferencia"_s, u"%1/%2"_s.arg(++n).arg(parcelas.size())},
                  {u"@dtVencimento"_s, vencimento.startOfDay()},
                  {u"@vlFatura"_s, QString::fromLatin1(parcela)},
                  {u"@idLojaLanca"_s, loja},
                  {u"@idUsuario"_s, vendedor},
                  {u"@nmLoginConectado"_s, u"vendedor"_s}},
                 u"@idFatura"_s, &f);
            v.faturas << f.toInt();
        }
        return v;
    }

    // Posted at the cash desk, on its due day, at its value.
    void paga(int idFatura, const char* valor, int forma = 0) {
        recebiveis::ParcelaBaixa p;
        p.idFatura = idFatura;
        Currency::parse(QString::fromLatin1(valor), p.vlPago);
        recebiveis::Baixa b;
        b.dtPago = agora;
        b.idUsuario = caixa;
        b.idLojaBaixa = centro;
        b.nmLogin = u"caixa"_s;
        recebiveis::BaixaParcelas(conn(), b, {p}, forma ? forma : dinheiro, QString());
    }

    int dispensa(int idVenda, const QList<int>& faturas) {
        QVariant id;
        proc(u"SPIfinDispensa"_s,
             {{u"@dsObservacao"_s, u"Cliente faleceu; a família pediu a dispensa"_s},
              {u"@idVenda"_s, idVenda},
              {u"@idMotivo"_s, motivo},
              {u"@idUsuarioSolicita"_s, gerente},
              {u"@idLoja"_s, centro}},
             u"@idDispensa"_s, &id);
        for (int f : faturas)
            proc(u"SPIfinFaturaDispensa"_s, {{u"@idDispensa"_s, id}, {u"@idFatura"_s, f}});
        return id.toInt();
    }

    // Reversed by the finance clerk, with who had posted it, where and when.
    void estorna(int idVenda, int idFatura, const QString& motivoEstorno) {
        const db::ResultSet r = conn().execute(
                u"SELECT idUsuario, idLojaBaixa, dtPago FROM tbgFatura WHERE idFatura = :f"_s,
                params({{u"f"_s, idFatura}}));
        const QVariant pago = r.cell(0, 2);
        recebiveis::EstornaParcelas(
                conn(), true, idVenda, motivoEstorno, financeiro, u"financeiro"_s,
                {{idFatura, r.cell(0, 0).toLongLong(), r.cell(0, 1).toLongLong(),
                  (pago.typeId() == QMetaType::QDateTime ? pago.toDateTime()
                                                         : db::parseIsoDateTime(pago.toString()))
                          .date()}});
    }

    static db::Params params(std::initializer_list<std::pair<QString, QVariant>> valores) {
        db::Params p;
        for (const auto& [k, v] : valores) p.ParamByName(k).Value = v;
        return p;
    }

    QDateTime agora;
    QList<int> lojas;
    int centro = 0, shopping = 0, vendedor = 0, caixa = 0, gerente = 0, financeiro = 0;
    int dinheiro = 0, carne = 0, motivo = 0;
};

TEST_F(GeraVersaoAnterior, DISABLED_EscreveOArquivo) {
    if (qEnvironmentVariableIntValue("IVELO_GERA_VERSAO_ANTERIOR") != 1)
        GTEST_SKIP() << "IVELO_GERA_VERSAO_ANTERIOR=1 writes the file";
    dia(QDate(2026, 1, 5), 8);

    // Two shops of one company, charging 2 % a month after 5 days of grace.
    // A sale may be dated up to three days back.
    centro = scalar(u"INSERT INTO tbgLoja (cdLoja, nmLoja, QtdDiasRetroativoVenda) VALUES (11, "
                    "'LOJA CENTRO', 3) RETURNING idLoja"_s)
                     .toInt();
    shopping = scalar(u"INSERT INTO tbgLoja (cdLoja, nmLoja, QtdDiasRetroativoVenda) VALUES (12, "
                      "'LOJA SHOPPING', 3) RETURNING idLoja"_s)
                       .toInt();
    lojas = {centro, shopping};
    const int parametros = scalar(u"INSERT INTO tbgParametrosEmpresa (qtDiasJuros, vlJuros) "
                                  "VALUES (5, 2) RETURNING idParametrosEmpresa"_s)
                                   .toInt();
    for (int l : lojas)
        exec(u"INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) VALUES (:l, :p)"_s,
             {{u"l"_s, l}, {u"p"_s, parametros}});

    // Who works there: stock and sales, the cash desk, the manager who asks
    // for waivers and the finance clerk who decides them and reverses.
    vendedor = usuario(u"VALDIR VENDEDOR"_s, u"vendedor"_s, centro,
                       {100000015, 100000040, 100000042, 100000045, 100000088});
    caixa = usuario(u"CARLA CAIXA"_s, u"caixa"_s, centro, {});
    gerente = usuario(u"GERSON GERENTE"_s, u"gerente"_s, centro, {recebiveis::OpNovaDispensa});
    financeiro = usuario(u"FABIANA FINANCEIRO"_s, u"financeiro"_s, centro,
                         {recebiveis::OpAtenderDispensa, recebiveis::OpEstornoComCupom});
    dinheiro = scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda) VALUES "
                      "('DINHEIRO', 1) RETURNING idFormaPagamento"_s)
                       .toInt();
    carne = scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda) VALUES "
                   "('CARNÊ', 3) RETURNING idFormaPagamento"_s)
                    .toInt();
    motivo = scalar(u"INSERT INTO finMotivoDispensa (nmMotivo, dsMotivo) VALUES ('CLIENTE "
                    "FALECIDO', 'Óbito do titular') RETURNING idMotivo"_s)
                     .toInt();

    // Customers: CPFs, a numeric CNPJ and one of the new alphanumeric CNPJs.
    const int ana = pessoaFisica(u"ANA PAULA SOUZA"_s, u"52998224725"_s);
    const int bruno = pessoaFisica(u"BRUNO DE ALMEIDA"_s, u"11144477735"_s);
    const int clara = pessoaFisica(u"CLARA MENDES"_s, u"39053344705"_s);
    const int otica = pessoaJuridica(u"ÓTICA PARCEIRA"_s, u"11222333000181"_s);
    const int nova = pessoaJuridica(u"NOVA VISÃO"_s, u"12ABC34501DE35"_s);
    const int fornecedor = pessoaJuridica(u"DISTRIBUIDORA DE ARMAÇÕES"_s, u"04252011000110"_s);
    proc(u"SPIestFornecedor"_s, {{u"@idPessoa"_s, fornecedor}, {u"@cdFornecedor"_s, QVariant()}});

    // Products, brought into the shop by a supplier's note at unit values of
    // four decimals.
    const int armacao = produto(u"ARM-100"_s, u"ARMAÇÃO ACETATO PRETA"_s, "289.90");
    const int lente = produto(u"LEN-200"_s, u"LENTE MULTIFOCAL 1.67"_s, "640.00");
    const int estojo = produto(u"EST-300"_s, u"ESTOJO RÍGIDO"_s, "25.00");
    const int nota = scalar(u"INSERT INTO fisNotaFiscal (cdNota, cdSerie, idLoja, idEmitente, "
                            "dtEmissao, vlTotalNota) VALUES ('4711', '1', :l, :f, :e, '2612.31') "
                            "RETURNING idNota"_s,
                            {{u"l"_s, centro}, {u"f"_s, fornecedor}, {u"e"_s, agora}})
                             .toInt();
    ValorUnitario a, b, c;
    ValorUnitario::parse(u"98.7654"_s, a);
    ValorUnitario::parse(u"312.3456"_s, b);
    ValorUnitario::parse(u"7.3333"_s, c);
    movimentos::Movimento entrada;
    entrada.idNota = nota;
    entrada.idLoja = centro;
    entrada.idTipo = movimentos::TipoImportacaoNota;
    entrada.descricao = u"NOTA 4711 - DISTRIBUIDORA DE ARMAÇÕES"_s;
    Currency::parse(u"2612.31"_s, entrada.valor);
    entrada.linhas = {{armacao, 10, a, u"ARMAÇÃO"_s},
                      {lente, 6, b, u"LENTE"_s},
                      {estojo, 12, c, u"ESTOJO"_s}};
    const movimentos::Gravado importada = movimentos::Grava(conn(), vendedor, entrada);
    // The shop confirms its receipt.
    movimentos::ConfirmaEntradaNota(conn(), vendedor, importada.idMovimento, nota, centro,
                                    {{armacao, 10}, {lente, 6}, {estojo, 12}});

    // Sales, each with a booklet of instalments.
    dia(QDate(2026, 1, 10));
    const Venda v1 = venda(centro, ana, armacao, "289.90",
                           {{QDate(2026, 2, 10), "144.95"}, {QDate(2026, 3, 10), "144.95"}});
    const Venda v2 = venda(centro, bruno, lente, "640.00",
                           {{QDate(2026, 2, 10), "213.34"},
                            {QDate(2026, 3, 10), "213.33"},
                            {QDate(2026, 4, 10), "213.33"}});
    const Venda v3 = venda(centro, clara, armacao, "289.90",
                           {{QDate(2026, 2, 12), "144.95"}, {QDate(2026, 3, 12), "144.95"}});
    const Venda v4 = venda(centro, otica, lente, "640.00",
                           {{QDate(2026, 2, 15), "320.00"}, {QDate(2026, 3, 15), "320.00"}});
    const Venda v5 = venda(centro, nova, estojo, "25.00", {{QDate(2026, 2, 20), "25.00"}});

    // A service order of the first sale, at the first step of a workflow.
    const QVariant atividade =
            proc(u"SPIlabAtividade"_s, {{u"@nmAtividade"_s, u"MONTAGEM"_s}, {u"@nnDias"_s, 5}});
    const QVariant centroLab = proc(u"SPIlabCentroResponsabilidade"_s,
                                    {{u"@nmCentroResponsabilidade"_s, u"LABORATÓRIO CENTRAL"_s}});
    const QVariant atividadeCentro =
            proc(u"SPIlabAtividadeCentro"_s,
                 {{u"@idCentroResponsabilidade"_s, centroLab}, {u"@idAtividade"_s, atividade}});
    const QVariant workflow = proc(u"SPIlabWorkflow"_s, {{u"@dsWorkFlow"_s, u"MONTAGEM SIMPLES"_s},
                                                         {u"@idUsuario"_s, vendedor}});
    const QVariant etapa =
            proc(u"SPIlabWorkflowAtividade"_s, {{u"@idWorkflow"_s, workflow},
                                                {u"@nnOrdem"_s, 1},
                                                {u"@idAtividadeCentro"_s, atividadeCentro},
                                                {u"@flEmiteCFe"_s, 0}});
    proc(u"SPIlabOS"_s, {{u"@idStatusOS"_s, 1},
                         {u"@idLoja"_s, centro},
                         {u"@idUsuario"_s, vendedor},
                         {u"@idVenda"_s, v1.id},
                         {u"@nmPaciente"_s, u"ANA PAULA SOUZA"_s},
                         {u"@idWorkflowAtividade"_s, etapa}});

    // A homologated account collecting for the shop; the bank pays a boleto
    // of the second sale and the return posts it.
    const int conta =
            scalar(u"INSERT INTO finContaBancaria (idBanco, idBancoEspecie, nmCedente, cdCNPJ, "
                   "cdCedente, cdAgencia, cdConta, cdCarteira, cdAceite, nmLocalPag, flHomologada) "
                   "VALUES (1, 1, 'OTICA CENTRO LTDA', '11222333000181', '0054321-7', '4321-0', "
                   "'0054321-7', '09', 'N', 'PAGÁVEL EM QUALQUER BANCO', 1) RETURNING idContaBancaria"_s)
                    .toInt();
    exec(u"INSERT INTO finContaBancariaLoja (idLoja, idContaBancaria) VALUES (:l, :c)"_s,
         {{u"l"_s, centro}, {u"c"_s, conta}});
    const auto boleto = [&](int idFatura) {
        QVariant id;
        proc(u"SPIfinBoleto_nnNossoNumero"_s,
             {{u"@idFatura"_s, idFatura},
              {u"@idContaBancaria"_s, conta},
              {u"@idBanco"_s, 1},
              {u"@idUsuario"_s, caixa}},
             u"@idBoleto"_s, &id);
        return id.toInt();
    };
    const auto bancoPaga = [&](int idBoleto, int idFatura, const char* valor) {
        proc(u"SPUfinBoleto_Baixa"_s, {{u"@idBoleto"_s, idBoleto},
                                       {u"@dtPago"_s, agora},
                                       {u"@dtCredito"_s, agora},
                                       {u"@vlLiquido"_s, QString::fromLatin1(valor)},
                                       {u"@idUsuarioProcessa"_s, caixa}});
        paga(idFatura, valor, 117);
    };
    const int boletoPago = boleto(v2.faturas[0]);
    const int boletoEstornado = boleto(v2.faturas[1]);

    dia(QDate(2026, 2, 10));
    paga(v1.faturas[0], "144.95");
    bancoPaga(boletoPago, v2.faturas[0], "213.34");
    dia(QDate(2026, 2, 15));
    paga(v4.faturas[0], "320.00");
    dia(QDate(2026, 2, 20));
    paga(v5.faturas[0], "25.00");

    // Waivers of the third sale's instalments, decided in February.
    dia(QDate(2026, 2, 11));
    const int dispensaAtiva = dispensa(v3.id, {v3.faturas[0]});
    const int dispensaEstornada = dispensa(v3.id, {v3.faturas[1]});
    recebiveis::AtendeDispensa(conn(), dispensaAtiva, true, financeiro, u"financeiro"_s, agora);
    recebiveis::AtendeDispensa(conn(), dispensaEstornada, true, financeiro, u"financeiro"_s, agora);
    dia(QDate(2026, 2, 13));
    estorna(v3.id, v3.faturas[1], u"Dispensa lançada na parcela errada"_s);

    // The March instalments: one posted and reversed, one paid by the bank and
    // reversed, a waiver of the fourth sale decided after the upgrade to the
    // previous release, another still open and one rejected.
    dia(QDate(2026, 3, 10));
    paga(v1.faturas[1], "144.95");
    bancoPaga(boletoEstornado, v2.faturas[1], "213.33");
    dia(QDate(2026, 3, 11));
    estorna(v1.id, v1.faturas[1], u"Pagamento lançado em duplicidade no caixa"_s);
    estorna(v2.id, v2.faturas[1], u"Boleto devolvido pelo banco ao cedente"_s);
    const int dispensaNova = dispensa(v4.id, {v4.faturas[1]});
    recebiveis::AtendeDispensa(conn(), dispensaNova, true, financeiro, u"financeiro"_s, agora);
    const int dispensaRejeitada = dispensa(v2.id, {v2.faturas[2]});
    recebiveis::AtendeDispensa(conn(), dispensaRejeitada, false, financeiro, u"financeiro"_s,
                               agora);
    dispensa(v2.id, {v2.faturas[1]});

    // Rows an older release wrote otherwise, put as it left them. The
    // waivers decided in February were settled before the links kept the
    // moment of their settlement, and the postings of those days before
    // the instalments kept the moment they were made (both marks came
    // empty with migration 1057). The boleto reversal of March was made by
    // a station still running a release before 1057 after the upgrade,
    // which left the bank's paid mark on the boleto.
    // The triggers stay off: those rows were written as they are.
    baseanterior::semGatilhos(conn(), [&] {
        exec(u"UPDATE finFaturaDispensa SET dtBaixa = NULL WHERE idDispensa IN (:a, :b)"_s,
             {{u"a"_s, dispensaAtiva}, {u"b"_s, dispensaEstornada}});
        exec(u"UPDATE tbgFatura SET dtRegistroBaixa = NULL WHERE dtPago < :d"_s,
             {{u"d"_s, QDateTime(QDate(2026, 3, 1), QTime(0, 0))}});
        exec(u"UPDATE finBoleto SET dtPago = :d, dtCredito = :d, vlLiquido = '213.33' "
             "WHERE idBoleto = :b"_s,
             {{u"d"_s, QDateTime(QDate(2026, 3, 10), QTime(10, 0))}, {u"b"_s, boletoEstornado}});
    });
    Q_UNUSED(shopping);

    const db::ConnectionSettings limpa = TestDatabase::createAt(baseanterior::migracoes());
    db::Connection vazio;
    vazio.setSettings(limpa);
    vazio.Open();
    const QString sql = baseanterior::despeja(conn(), vazio);
    vazio.Close();
    TestDatabase::drop(limpa);

    QFile f(baseanterior::arquivo(conn().engine()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.fileName().toStdString();
    f.write(u"-- A small chain's database as release %1 (migrations up to %2) leaves it: "
            "written by\n-- tests/database/GeraVersaoAnterior.cpp (which says how to run it), "
            "not by hand.\n"_s.arg(baseanterior::Versao)
                    .arg(baseanterior::UltimaMigracao)
                    .toUtf8());
    f.write(sql.toUtf8());
}

} // namespace
