#pragma once
// One small receivables book for the delinquency reports. The user works for
// two shops (LOJA RECEBER in region NORTE, LOJA SUL in region SUL); LOJA
// OUTRA (NORTE) is not his. Customers live in Brasília (districts CENTRO and
// two districts both named JARDIM) and in Formosa (another CENTRO); one has
// no address, one is reported to the credit bureau. The clock is 25/03/2026
// 10:00; every sale is booklet instalments unless said otherwise:
//
//  sale  date   shop    customer seller instalments (due, value, paid)     band
//  s1    02/03  RECEBER c1 CENTRO ANA   10/01 100 paid, 10/02 100, 10/04 100  4
//  s2    05/03  RECEBER c2 JARDIM ANA   01/02 50, 01/03 50                   5
//  s3    10/03  SUL     c3 FORMOSA BETO 01/01 30, 01/02 30, 01/03 30         2
//  s4    12/03  SUL     c4 (none) -     20/03 80                             4
//  s5    15/03  RECEBER c5 JARDIM' ANA  none                                 1
//  s6    25/03  RECEBER c1 CENTRO BETO  25/03 40 (due today)                 4
//  s7    20/03  OUTRA   c1 CENTRO ANA   01/03 500                            4
//  s8    20/02  RECEBER c2 JARDIM ANA   20/02 60 paid                        8
//  s9    18/03  RECEBER c2 JARDIM ANA   18/03 60 paid, 19/03 60 paid          8
//  s10   21/03  SUL     c2 JARDIM BETO  01/05 70                             3
#include "RecebiveisTest.h"
#include "platform/report/DataSource.h"

class InadimplenciaTest : public RecebiveisTest {
protected:
    void SetUp() override;

    int criaLoja(const QString& nome, int regiao, bool doUsuario);
    int criaVendedor(const QString& nome, int idLoja);
    int criaCliente(const QString& nome, int idLogradouro, bool negativada = false);
    int criaBairro(int idCidade, const QString& nome);
    int vendaEm(const QDate& data, int idLoja, int idCliente, int idVendedor);
    // A booklet instalment; paid at its value when `paga`.
    int parcela(int idVenda, const QDate& vencimento, const QString& valor, bool paga = false);

    // Rows of a dataset as "a|b|c" texts (money with two decimals, dates dd/MM/yyyy).
    static QStringList linhas(const report::DataSource& ds, const QStringList& colunas);

    int norte = 0, sul = 0, lojaSul = 0, lojaOutra = 0;
    int ana = 0, beto = 0;
    int brasilia = 0, formosa = 0;
    int centro = 0, jardim = 0, jardim2 = 0, centroFormosa = 0;
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0, s8 = 0, s9 = 0, s10 = 0;
};
