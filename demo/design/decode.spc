LAST ACCESS: 1991-10-08,13:53:39 CAESTD 1.0                                     
 10 69                                                                          
74S288 51                                                                       
AM27S25 56                                                                      
CAPACITOR 61                                                                    
GAL16V8 43                                                                      
PAL20R4 27                                                                      
PAL22V10 35                                                                     
PLA8X4 19                                                                       
RESISTOR 11                                                                     
%RESISTOR                                                                       
caestd  1 1 2                                                                   
R , E                                                                           
Resistance (ohm, K or M)                                                        
10K                                                                             
S ,                                                                             
Tolerance                                                                       
5%                                                                              
%PLA8X4                                                                         
caestd  1 1 2                                                                   
F , E                                                                           
Content file                                                                    
pla8x4.cnt                                                                      
S ,                                                                             
Data type (TALVEK, PALASM or JEDEC)                                             
TALVEK                                                                          
%PAL20R4                                                                        
caestd  1 1 2                                                                   
F , E                                                                           
Content file                                                                    
pal20r4.jed                                                                     
S ,                                                                             
Data type (TALVEK, PALASM or JEDEC)                                             
JEDEC                                                                           
%PAL22V10                                                                       
caestd  1 1 2                                                                   
F , E                                                                           
Content file                                                                    
pal22v10.jed                                                                    
S ,                                                                             
Data type (TALVEK, PALASM or JEDEC)                                             
JEDEC                                                                           
%GAL16V8                                                                        
caestd  1 1 2                                                                   
F , E                                                                           
Content file                                                                    
gal16v8.jed                                                                     
S ,                                                                             
Data type (TALVEK, PALASM or JEDEC)                                             
JEDEC                                                                           
%74S288                                                                         
caestd  1 1 1                                                                   
F , E                                                                           
Content file                                                                    
74s288.prm                                                                      
%AM27S25                                                                        
caestd  1 1 1                                                                   
F , E                                                                           
Content file                                                                    
am27s25.prm                                                                     
%CAPACITOR                                                                      
caestd  1 1 2                                                                   
R , E                                                                           
Capacitance (pF, N or U)                                                        
10N                                                                             
S ,                                                                             
Tolerance                                                                       
10%                                                                             
%&                                                                              
