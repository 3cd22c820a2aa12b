#include "ufrmCadFabricante.h"

TfrmCadFabricante::TfrmCadFabricante(QWidget* parent)
    : TfrmCadClassificacao({.objectName = QStringLiteral("frmCadFabricante"),
                            .titulo = QStringLiteral("Cadastro de Frabricantes"),
                            .tabela = QStringLiteral("tbgFabricante"),
                            .chave = QStringLiteral("idFabricante"),
                            .nome = QStringLiteral("nmFabricante"),
                            .tamanhoNome = 150,
                            .edtNome = QStringLiteral("edtNmFabricante"),
                            .rotulo = QStringLiteral("Fabricante"),
                            .spInsere = QStringLiteral("SPItbgFabricante"),
                            .spAltera = QStringLiteral("SPUtbgFabricante"),
                            .spExclui = QStringLiteral("SPDtbgFabricante"),
                            .localiza = QStringLiteral("Fabricante"),
                            .nomeObrigatorio = QStringLiteral("Informe o nome do fabricante!"),
                            .colunaTitulo = QStringLiteral("Fabricante"),
                            .colunaLargura = 250,
                            .colunaComoAlias = true},
                           parent),
      edtNmFabricante(edtNome) {}
