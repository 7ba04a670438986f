# make_contract(JSON FOLDER) makes of the contract JSON, in FOLDER,
# Contract.h for the modules and contract.js for the page, with
# contract.mjs beside this file run on Node (NODE). The web build makes the
# page's contract with it, and the ci build the one its tests of the page's
# modules import.
function(make_contract json folder)
    set(maker ${PROJECT_SOURCE_DIR}/web/watch/contract.mjs)
    add_custom_command(OUTPUT ${folder}/Contract.h ${folder}/contract.js
        COMMAND ${NODE} ${maker} ${json} ${folder}
        DEPENDS ${json} ${maker}
        COMMENT "Making the contract's two sides from ${json}")
endfunction()
