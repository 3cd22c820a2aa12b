#pragma once
// The rows of the laboratory tables the program gives a fixed meaning to; the
// migration that creates the tables inserts them with these keys.

namespace lab {

// Service-order statuses (labStatusOS).
inline constexpr int StatusOSAberta = 1;
inline constexpr int StatusOSRejeitada = 7;
inline constexpr int StatusOSConcluida = 10;

// Activities with a role of their own (labAtividade).
inline constexpr int AtividadeConferenciaLoja = 4; // back in the store for checking
inline constexpr int AtividadeAguardandoRetirada = 5;
inline constexpr int AtividadeAgencia = 13;

// Service-order event types (labTipoEventoOS).
inline constexpr int EventoAbertura = 1;
inline constexpr int EventoAvanco = 3;
inline constexpr int EventoRetorno = 4;
inline constexpr int EventoRejeicao = 5;
inline constexpr int EventoFinalizacao = 6;
inline constexpr int EventoAlteracao = 7;
inline constexpr int EventoObservacao = 8;

// Notification type of an OS reaching a step (proTipoNotificacao).
inline constexpr int NotificacaoAtividadeOS = 4;

// Laboratory operation codes (labOperacao.cdOperacao) the program tests.
inline constexpr int OperacaoAbaProdutos = 1;
inline constexpr int OperacaoAbaHistorico = 2;
inline constexpr int OperacaoVisualizar = 4;
inline constexpr int OperacaoProduto = 5;
inline constexpr int OperacaoRejeitar = 6;
inline constexpr int OperacaoModificar = 7;
inline constexpr int OperacaoAbaPagamento = 8;

} // namespace lab
