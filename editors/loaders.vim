" k7rload --compile and svqload --compile in vim's quickfix list.
"   :source editors/loaders.vim     then   :make   in a buffer holding a .K7R or .ADV file
" Errors and the notes for the macros a word came through each get an entry; the source line
" and the caret under the word (lines starting with a blank) are left out.
setlocal errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tote:\ %m,%f:%l:\ %trror:\ %m,%f:\ %trror:\ %m,%-G\ %.%#
augroup loaders_make
  autocmd!
  autocmd BufEnter *.k7r,*.K7R setlocal makeprg=k7rload\ --compile\ %
  autocmd BufEnter *.adv,*.ADV setlocal makeprg=svqload\ --compile\ %
augroup END
if expand('%:e') =~? '^k7r$'
  setlocal makeprg=k7rload\ --compile\ %
elseif expand('%:e') =~? '^adv$'
  setlocal makeprg=svqload\ --compile\ %
endif
