/*
 * Extends PersonsTest with the data that agenda tests start from, then offers helpers that insert
 * rows by SQL and drive Qt widgets. SetUp fixes the clock, logs a user in and creates the shop,
 * unit and address whose ids stay in the member fields. The insert helpers return the new id,
 * which the next one takes: shop, unit, service day, booking. They read Local->idUsuario when
 * called, so a login has to come first.
 */
#pragma once
// A shop with a unit the user works in, service days around a fixed server
// clock, an address in Campinas and a payroll employee, for the agenda tests.
#include "PersonsTest.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTreeWidget>

class AgendaTest : public PersonsTest {
protected:
    // Hoje is computed from Agora, so Agora must stay declared above it. Tests get 10 March 2026,
    // 10:00, and the matching date whatever day they run.
    static inline const QDateTime Agora{QDate(2026, 3, 10), QTime(10, 0)};
    static inline const QDate Hoje = Agora.date();

    void SetUp() override {
        PersonsTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // inserts below would run on a half-prepared fixture.
        if (HasFatalFailure()) return;
        setClock(Agora);
        logaCom({100000121});
        // Same instant as the clock set above, so code reading either one sees the same time.
        Local->dtServidor = Agora;
        // Comes after the login because the link row takes its user from Local->idUsuario.
        loja = novaLoja(71, QStringLiteral("LOJA AGENDA"), true);
        unidade = novaUnidade(loja, QStringLiteral("UNIDADE CENTRO"));
        campinas = cidade(QStringLiteral("Campinas"));
        centro = bairro(QStringLiteral("Centro"), campinas);
        rua = logradouro(QStringLiteral("Rua Barão de Jaguara"), centro,
                         QStringLiteral("13015001"));
    }

    // RETURNING hands back the generated id in the same statement. With vinculada the shop is
    // linked to whoever is logged in at that moment; a user who logs in later needs a link row of
    // their own, which logaAgenda adds.
    int novaLoja(int codigo, const QString& nome, bool vinculada) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (:c, :n) "
                                             "RETURNING idLoja"),
                              {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), nome}})
                               .toInt();
        if (vinculada)
            exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
                 {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), id}});
        return id;
    }
    int novaUnidade(int idLoja, const QString& nome, int idFilial = 0) {
        // Shared by every test in the process and raised before use, so codes run 701, 702 and so
        // on without repeating. Tests should compare ids, not expect a given code.
        static int codigo = 700;
        // An idFilial of 0 or less is stored as NULL, not as the number 0.
        return scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja, "
                                     "idFilial) VALUES (:c, :n, :l, :f) "
                                     "RETURNING idUnidade"),
                      {{QStringLiteral("c"), ++codigo},
                       {QStringLiteral("n"), nome},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("f"), idFilial > 0 ? QVariant(idFilial) : QVariant()}})
                .toInt();
    }
    // A service day written straight to the table.
    int novoDia(int idUnidade, const QDate& dia, bool cancelado = false,
                const QVariant& meta = {}) {
        // The shop is read from the unit, so a day cannot be stored with a shop that differs from
        // its unit's.
        const int idLoja =
                scalar(QStringLiteral("SELECT idLoja FROM tbgUnidade WHERE idUnidade = :u"),
                       {{QStringLiteral("u"), idUnidade}})
                        .toInt();
        // The day is stored as its first moment, and cdCompetencia is derived from the same date:
        // 10 March 2026 gives "03/2026". Leaving meta out stores NULL, which differs from a target
        // of 0.
        return scalar(QStringLiteral(
                              "INSERT INTO tbgAgendaAtendimento (dtAgendamento, idLoja, idUnidade, "
                              "vlMeta, flCancelado, cdCompetencia) "
                              "VALUES (:d, :l, :u, :m, :c, :comp) RETURNING idAgendaAtendimento"),
                      {{QStringLiteral("d"), dia.startOfDay()},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("u"), idUnidade},
                       {QStringLiteral("m"), meta},
                       {QStringLiteral("c"), cancelado ? 1 : 0},
                       {QStringLiteral("comp"), dia.toString(QStringLiteral("MM/yyyy"))}})
                .toInt();
    }
    // A booking written straight to the table.
    int novaMarcacao(int idAgenda, const QString& nome, const QString& cdCPF = {},
                     const QVariant& idVenda = {}, const QVariant& idLogradouro = {},
                     const QVariant& representante = {}) {
        // Registered one hour before Agora, at 09:00, so the booking already lies in the past for
        // the test clock. An empty CPF becomes NULL, and the house number 120 is written only when
        // a street is given, so a booking without an address has both columns NULL.
        return scalar(QStringLiteral("INSERT INTO comAgendamento (idAgenda, dtRegistro, idUsuario, "
                                     "nmPessoa, cdCPF, cdTelefoneC1, "
                                     "idVenda, idLogradouro, nnEndereco, idRepresentanteZorvi, "
                                     "flMasculino) "
                                     "VALUES (:a, :d, :u, :n, :cpf, '19988887777', :v, :l, :nn, "
                                     ":r, 0) RETURNING idAgendamento"),
                      {{QStringLiteral("a"), idAgenda},
                       {QStringLiteral("d"), Agora.addSecs(-3600)},
                       {QStringLiteral("u"), Local->idUsuario},
                       {QStringLiteral("n"), nome},
                       {QStringLiteral("cpf"), cdCPF.isEmpty() ? QVariant() : QVariant(cdCPF)},
                       {QStringLiteral("v"), idVenda},
                       {QStringLiteral("l"), idLogradouro},
                       {QStringLiteral("nn"),
                        idLogradouro.isNull() ? QVariant() : QVariant(QStringLiteral("120"))},
                       {QStringLiteral("r"), representante}})
                .toInt();
    }
    // An employee of the payroll database with a job title.
    int novoFuncionario(const QString& nome, const QString& cargo) {
        // Employee and job level are inserted first because the career row needs both ids. Each
        // call adds its own level row, even when the same title is passed twice.
        const int id = scalar(QStringLiteral("INSERT INTO dbFolha.tbgFuncionario (nmFuncionario) "
                                             "VALUES (:n) RETURNING idFuncionario"),
                              {{QStringLiteral("n"), nome}})
                               .toInt();
        const int nivel = scalar(QStringLiteral("INSERT INTO dbFolha.tbgCargoNivel (nmUsual) "
                                                "VALUES (:c) RETURNING idCargoNivel"),
                                 {{QStringLiteral("c"), cargo}})
                                  .toInt();
        // The career starts on 1 January 2020 at midnight, well before Agora; the null QTime makes
        // Qt use the start of the day.
        exec(QStringLiteral("INSERT INTO dbFolha.tbgCarreira (idFuncionario, idCargoNivel, "
                            "dtInicio) VALUES (:f, :n, :d)"),
             {{QStringLiteral("f"), id},
              {QStringLiteral("n"), nivel},
              {QStringLiteral("d"), QDateTime(QDate(2020, 1, 1), QTime())}});
        return id;
    }
    // SQL parameters can stand for values but not for identifiers, so the names are placed in the
    // text and only the id is bound.
    QVariant campo(const QString& tabela, const QString& coluna, const QString& chave, int id) {
        // Table and column names are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(coluna, tabela, chave),
                      {{QStringLiteral("id"), id}});
    }
    // Logs a user in with these operations, working in the test shop.
    void logaAgenda(const QList<int>& codigos) {
        // The login must come before the insert, which links the shop to the new Local->idUsuario.
        // It also relies on loja, so SetUp must have completed.
        logaCom(codigos);
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        Local->idLoja = loja;
        Local->dtServidor = Agora;
    }
    // Makes the item holding the key current; false when none holds it.
    static bool seleciona(QTreeWidget* l, int chave) {
        // Searches top-level items only, with the key expected in column 0 under Qt::UserRole. An
        // item without that data reads as 0, so 0 is not a usable key.
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (l->topLevelItem(i)->data(0, Qt::UserRole).toInt() == chave) {
                l->setCurrentItem(l->topLevelItem(i));
                return true;
            }
        return false;
    }
    // Texts come in display order from top-level items; child items are left out and an empty tree
    // gives an empty list.
    static QStringList coluna(const QTreeWidget* l, int c) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(c);
        return out;
    }
    // Replaces the old text, then sends real key events, so a validator or input mask on the field
    // acts as it would for a user, which setText would not guarantee.
    static void digita(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        e->del();
        QTest::keyClicks(e, texto);
    }

    // Ids filled by SetUp; they stay 0 if it stops early. GoogleTest builds a new fixture object
    // for each test, so values do not carry over.
    int loja = 0, unidade = 0;
    int campinas = 0, centro = 0, rua = 0;
};
