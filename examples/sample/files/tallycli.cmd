/* TALLYCLI: count from the command line.                   */
/* Usage: TALLYCLI name [step]   adds step (default 1) to name */
parse arg name step .
if name = '' then do
  say 'usage: TALLYCLI name [step]'
  exit 1
end
if step = '' then step = 1
file = 'TALLY.DAT'
count = 0
do while lines(file) > 0
  parse value linein(file) with key '=' value
  if translate(key) = translate(name) then count = value
end
call stream file, 'c', 'close'
say name 'is now' count + step
call lineout 'TALLY.LOG', date() time() name '+' step
exit 0
