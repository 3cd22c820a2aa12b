#pragma once
// Controls the receivables forms build the same way: a button that is no
// default button, a money edit, the customer box of the agreement forms.
#include "platform/ui/NumericEdits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace recebiveis {

inline QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

inline TFloatEdt* CampoValor(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new TFloatEdt(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The customer box at the top of both agreement forms: who the agreement is
// for, the kind and code of what it settles.
struct QuadroCliente {
    QGroupBox* quadro;
    QLabel *cliente, *telefone, *endereco, *bairroCidade, *tipo;
    TIntegerEdt* codigo;
};

inline QuadroCliente NovoQuadroCliente(QWidget* pai, const QString& titulo) {
    QuadroCliente q;
    q.quadro = new QGroupBox(titulo, pai);
    const auto rotulo = [&q](const char* nome) {
        auto* l = new QLabel(q.quadro);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    q.cliente = rotulo("lblLblCliente");
    q.telefone = rotulo("lblLblTelefone");
    q.endereco = rotulo("lblLblEndereco");
    q.bairroCidade = rotulo("lblLblBairroCidade");
    q.tipo = rotulo("lblTipo");
    q.codigo = new TIntegerEdt(q.quadro);
    q.codigo->setObjectName(QStringLiteral("iedtCodigo"));
    q.codigo->setReadOnly(true);
    q.codigo->setFocusPolicy(Qt::NoFocus);
    auto* gc = new QGridLayout(q.quadro);
    gc->addWidget(new QLabel(QStringLiteral("Cliente:"), q.quadro), 0, 0);
    gc->addWidget(q.cliente, 0, 1);
    gc->addWidget(q.tipo, 0, 2);
    gc->addWidget(q.codigo, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Telefone:"), q.quadro), 1, 0);
    gc->addWidget(q.telefone, 1, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Endereço:"), q.quadro), 2, 0);
    gc->addWidget(q.endereco, 2, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Bairro/Cidade:"), q.quadro), 3, 0);
    gc->addWidget(q.bairroCidade, 3, 1, 1, 3);
    gc->setColumnStretch(1, 1);
    return q;
}

} // namespace recebiveis
