# boarddump: board, group and working files as readable records.
cae_program(boarddump SOURCES boarddump.cpp DEPS cae_pcb_board)
